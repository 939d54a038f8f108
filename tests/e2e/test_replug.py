"""The switch plugged in and pulled out while the program runs: the
simulator tells the program's window of each change as Windows does
(WM_DEVICECHANGE), and the program opens the switch again when it is back,
without a message, and sets it to what the window shows."""

from expect import CMD_SERVICE_TOOL, NOT_CONNECTED, PICTURES, SETTINGS_KEY, control_byte
from harness import E2ETestCase

OPEN_AND_CONFIGURE = [("FT_OpenEx", 0), ("FT_ResetDevice", 0), ("FT_SetDivisor", 0),
                      ("FT_SetBitMode", 0)]
TOOL_MISSING = "Brak pliku MProg.exe !!!"


class ReplugTest(E2ETestCase):

    def calls_since(self, app, mark):
        """(call, status) of the program's driver calls after the first `mark` of them."""
        return [(e.call, e.status) for e in self.log.driver_calls(app.run)[mark:]]

    def written_since(self, app, mark):
        """The bytes the switch took after the first `mark` driver calls."""
        return [int(e.args["bytes"], 16) for e in self.log.driver_calls(app.run)[mark:]
                if e.call == "FT_Write" and e.status == 0]

    def test_a_switch_plugged_in_after_the_start_is_opened_and_set_without_a_box(self):
        self.reg_set("HKCU", SETTINGS_KEY, "StanA", "dword", 3)
        self.reg_set("HKCU", SETTINGS_KEY, "StanB", "dword", 12)
        app = self.start(device=None)
        self.assert_plain_message(app.wait_box(), NOT_CONNECTED)
        app.wait_box().press("OK")
        app.wait_window()
        mark = len(self.log.driver_calls(app.run))

        self.switch.plug(app)

        calls = self.calls_since(app, mark)
        self.assertEqual(calls[:5], OPEN_AND_CONFIGURE + [("FT_Write", 0)])
        # Any later change only sends the same byte again.
        self.assertEqual(set(self.written_since(app, mark)), {control_byte(3, 12)})
        self.assertEqual([c for c in calls if c[0] == "FT_OpenEx"], [("FT_OpenEx", 0)])
        self.assertEqual(app.boxes(), [])

        app.click(PICTURES["A"][4][0])
        app.wait_log(lambda log: log.write_bytes(app.run)[-1:] == [control_byte(4, 12)])
        self.assertEqual(app.boxes(), [])

    def test_a_pulled_cable_costs_no_box_and_the_switch_gets_the_latest_state_back(self):
        app = self.start()
        app.wait_window()
        mark = len(self.log.driver_calls(app.run))

        self.switch.pull(app)
        # The window heard of it first: the byte sent again failed, the lost
        # handle was closed, and no open found the switch. No message.
        calls = self.calls_since(app, mark)
        self.assertEqual(calls[:3], [("FT_Write", 4), ("FT_Close", 0), ("FT_OpenEx", 2)])
        self.assertEqual(set(calls[3:]), {("FT_OpenEx", 2)})
        self.assertEqual(app.boxes(), [])

        # The buttons go on working on screen; nothing reaches the switch.
        app.click(PICTURES["A"][3][0])
        app.click(PICTURES["B"][4][0])
        app.wait_until(lambda s: (s.lit("A"), s.lit("B")) == ([3], [4]), what="A 3 and B 4 lit")
        self.assertEqual(self.written_since(app, mark), [])
        self.assertEqual(app.boxes(), [])

        mark = len(self.log.driver_calls(app.run))
        self.switch.plug(app)
        self.assertEqual(self.calls_since(app, mark)[:5], OPEN_AND_CONFIGURE + [("FT_Write", 0)])
        self.assertEqual(set(self.written_since(app, mark)), {control_byte(3, 4)})
        self.assertEqual(app.boxes(), [])

    def test_after_the_service_command_the_controller_stays_the_tools(self):
        app = self.start()
        app.wait_window()
        app.command(CMD_SERVICE_TOOL)
        box = app.wait_box()
        self.assert_plain_message(box, TOOL_MISSING)
        box.press("OK")
        mark = len(self.log.driver_calls(app.run))
        self.assertEqual(self.calls_since(app, mark - 1), [("FT_Close", 0)])

        self.switch.pull(app)
        self.switch.plug(app)
        self.assertEqual(self.calls_since(app, mark), [])
        self.assertTrue(app.running)
