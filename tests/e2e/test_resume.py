"""After sleep or hibernation Windows says nothing of a switch whose power
went: the program sends the switch its byte again at every resume (as
Windows tells every top-level window, WM_POWERBROADCAST), and one that no
longer answers is dropped without a box and opened again at the next device
change."""

from expect import PICTURES, SETTINGS_KEY, control_byte
from harness import E2ETestCase


class ResumeTest(E2ETestCase):
    """After sleep the switch gets its byte again; one whose power went in
    sleep (Windows says nothing of it) is dropped without a box."""

    def calls_since(self, app, mark):
        return [(e.call, e.status) for e in self.log.driver_calls(app.run)[mark:]]

    def test_a_resume_sends_the_current_byte_again(self):
        self.reg_set("HKCU", SETTINGS_KEY, "StanA", "dword", 2)
        self.reg_set("HKCU", SETTINGS_KEY, "StanB", "dword", 13)
        app = self.start()
        app.wait_window()
        mark = len(self.log.driver_calls(app.run))
        self.assertIn("SelvixDesktop", app.resume())
        app.wait_log(lambda log: len(log.driver_calls(app.run)) > mark)
        self.assertEqual(self.calls_since(app, mark), [("FT_Write", 0)])
        self.assertEqual(self.log.write_bytes(app.run)[-1], control_byte(2, 13))
        app.no_box_for(1)

    def test_a_switch_lost_in_sleep_costs_no_box_and_comes_back_at_the_next_device_change(self):
        app = self.start()
        app.wait_window()
        carried = self.switch.send("quiet pull", app)
        self.assertEqual((carried.outcome, carried.told), ("pulled out", {}))
        mark = len(self.log.driver_calls(app.run))

        app.resume()
        app.wait_log(lambda log: len(log.driver_calls(app.run)) >= mark + 2)
        self.assertEqual(self.calls_since(app, mark), [("FT_Write", 4), ("FT_Close", 0)])
        app.no_box_for(1)

        # A click meanwhile reaches the window only; the plugged switch gets it.
        app.click(PICTURES["A"][3][0])
        app.wait_until(lambda s: s.lit("A") == [3], what="A 3 lit")
        mark = len(self.log.driver_calls(app.run))
        self.switch.plug(app)
        self.assertEqual(self.calls_since(app, mark)[:5],
                         [("FT_OpenEx", 0), ("FT_ResetDevice", 0), ("FT_SetDivisor", 0),
                          ("FT_SetBitMode", 0), ("FT_Write", 0)])
        self.assertEqual(self.log.write_bytes(app.run)[-1], control_byte(3, 1))
        self.assertEqual(app.boxes(), [])
