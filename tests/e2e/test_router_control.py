"""The router-control server: clients on TCP, as control surfaces and
automation speak the plain-text router protocol, drive the real program
under Wine, and every change from anywhere reaches all of them."""

import socket
import statistics
import struct
import time

from harness import (CMD_DISCONNECT_A, CMD_REMOTE_CONTROL, PICTURES, SETTINGS_KEY, E2ETestCase,
                     control_byte)
from router_client import Closed, RouterClient, free_port

DEVICE = "VIDEOHUB DEVICE:"
ROUTING = "VIDEO OUTPUT ROUTING:"
INPUT_LABELS = "INPUT LABELS:"
# The controls of the dialog "Sterowanie zdalne…".
REMOTE_ON, REMOTE_APPLY, REMOTE_CLIENTS = 401, 407, 416
# Another computer, as the server sees it: another address of 127.0.0.0/8.
ELSEWHERE = "127.0.0.2"
DEFAULT_INPUT_LABELS = ["0 Wejście 1", "1 Wejście 2", "2 Wejście 3", "3 Wejście 4",
                        "4 Rozłączony"]


class RouterControlTest(E2ETestCase):

    def connect(self, port, **options):
        client = RouterClient(port, **options)
        self.addCleanup(client.close)
        return client

    def connect_accepted(self, port, timeout=10.0):
        """A client that got the whole state: connects again while the server
        refuses it (clients just closed may still count for a moment)."""
        deadline = time.monotonic() + timeout
        while True:
            client = self.connect(port)
            try:
                client.dump()
                return client
            except Closed:
                if client.received or time.monotonic() >= deadline:
                    raise
                time.sleep(0.1)

    def writes(self, app):
        return self.log.write_bytes(app.run)

    def wait_writes(self, app, count):
        """Waits for `count` control bytes in all; returns [(ms, byte)]."""
        app.wait_log(lambda log: len(log.write_bytes(app.run)) >= count, timeout=10)
        return self.log.writes(app.run)

    def test_the_dialog_turns_the_server_on_and_off_at_once(self):
        port = free_port()
        self.reg_set("HKCU", SETTINGS_KEY, "ZdalnyPort", "dword", port)
        app = self.start()
        app.wait_window()

        app.command(CMD_REMOTE_CONTROL)
        dialog = app.wait_box()
        self.assertEqual((dialog.caption, dialog.text), ("Sterowanie zdalne", "Wyłączone."))
        self.assertEqual(dialog.button_labels[-3:], ["OK", "Anuluj", "Zastosuj"])
        self.probe.run("press", dialog.hwnd, "#%d" % REMOTE_ON)
        self.probe.run("press", dialog.hwnd, "#%d" % REMOTE_APPLY)
        shown = self.wait_for(lambda: app.boxes()[0].text,
                              lambda text: text != "Wyłączone.")
        self.assertEqual(shown, "Nasłuchuje na 127.0.0.1, port %d." % port)
        client = self.connect(port)
        client.dump()
        dialog.press("OK")
        self.assertEqual(self.stored()["Zdalne"], ("dword", 1))

        app.command(CMD_REMOTE_CONTROL)
        dialog = app.wait_box()
        self.assertEqual(dialog.text, "Nasłuchuje na 127.0.0.1, port %d." % port)
        self.probe.run("press", dialog.hwnd, "#%d" % REMOTE_ON)
        dialog.press("OK")
        self.assertTrue(client.wait_closed())
        self.assertEqual(self.stored()["Zdalne"], ("dword", 0))

    def test_a_policy_that_forbids_the_server_greys_its_field_and_wins(self):
        # 0, and values of other types, which count as 0.
        policies = r"Software\Policies\TAVERON\selvix"
        self.addCleanup(self.probe.reg_delete_key, "HKLM", policies)
        for kind, data in (("dword", 0), ("sz", "0"), ("sz", "1"), ("binary", "01000000")):
            with self.subTest(policy=(kind, data)):
                self.reg_set("HKLM", policies, "Zdalne", kind, data)
                port = free_port()
                self.reg_set("HKCU", SETTINGS_KEY, "Zdalne", "dword", 1)
                self.reg_set("HKCU", SETTINGS_KEY, "ZdalnyPort", "dword", port)
                app = self.start()
                app.wait_window()

                app.command(CMD_REMOTE_CONTROL)
                dialog = app.wait_box()
                self.assertEqual(dialog.text, "Wyłączone.")
                buttons = {b["id"]: b for b in
                           self.probe.run("boxes", "--pid", app.pid)["boxes"][0]["buttons"]}
                self.assertFalse(buttons[REMOTE_ON]["enabled"], "the policy's field is greyed")
                dialog.press("OK")
                with self.assertRaises(OSError):
                    socket.create_connection(("127.0.0.1", port), timeout=2).close()
                self.assertEqual(self.stored()["Zdalne"], ("dword", 1),
                                 "the user's own value stays")
                self.end_programs()

    def test_a_machine_default_name_counts_for_a_user_without_one(self):
        self.reg_set("HKLM", SETTINGS_KEY, "NazwaWejscia2", "sz", "Kamera")
        self.reg_set("HKLM", SETTINGS_KEY, "NazwaWejscia3", "sz", "Komputer")
        self.addCleanup(self.probe.reg_delete_key, "HKLM", SETTINGS_KEY)
        app, port = self.start_server(NazwaWejscia3="Laptop")
        state, _ = self.connect(port).dump()
        self.assertEqual(state[INPUT_LABELS][1:3], ["1 Kamera", "2 Laptop"])
        described = {c["id"]: c["description"] for c in app.accessibility()["controls"]}
        self.assertEqual((described[PICTURES["A"][2][0]], described[PICTURES["B"][3][0]]),
                         ("Kamera", "Laptop"))

    def test_a_client_gets_the_whole_state_on_connect(self):
        app, port = self.start_server(StanA=3, StanB=12, NazwaWejscia2="Kamera",
                                      NazwaKanaluB="Projektor")
        state, order = self.connect(port).dump()
        self.assertEqual(order, ["PROTOCOL PREAMBLE:", DEVICE, INPUT_LABELS, "OUTPUT LABELS:",
                                 "VIDEO OUTPUT LOCKS:", ROUTING, "CONFIGURATION:",
                                 "END PRELUDE:"])
        self.assertEqual(state["PROTOCOL PREAMBLE:"], ["Version: 2.8"])
        device = state[DEVICE]
        self.assertRegex(device[3], r"^Unique ID: [0-9A-F]{12}$")
        self.assertEqual(device[:3] + device[4:], [
            "Device present: true", "Model name: Przełącznik Video",
            # The router's name: the computer's (test_router_announcement.py).
            "Friendly name: " + self.probe.run("computer")["name"], "Video inputs: 5",
            "Video processing units: 0", "Video outputs: 2", "Video monitoring outputs: 0",
            "Serial ports: 0"])
        self.assertEqual(state[INPUT_LABELS], ["0 Wejście 1", "1 Kamera", "2 Wejście 3",
                                               "3 Wejście 4", "4 Rozłączony"])
        self.assertEqual(state["OUTPUT LABELS:"], ["0 Kanał A", "1 Projektor"])
        self.assertEqual(state["VIDEO OUTPUT LOCKS:"], ["0 U", "1 U"])
        # Channel B disconnected on input 2 shows as routed to input 4.
        self.assertEqual(state[ROUTING], ["0 2", "1 4"])
        self.assertEqual(state["CONFIGURATION:"], ["Take Mode: false"])
        self.assertEqual(state["END PRELUDE:"], [])
        # The same unique ID for every client.
        self.assertEqual(self.connect(port).dump()[0][DEVICE][3], device[3])

    def test_a_route_switches_as_a_click_with_blanking_and_together_mode(self):
        app, port = self.start_server(Wygaszenie=1, Razem=1, StanA=1, StanB=1)
        client = self.connect(port)
        client.dump()
        before = len(self.wait_writes(app, 4))  # the load: two blanked selections

        client.send("VIDEO OUTPUT ROUTING:\n1 2\n\n")
        self.assertEqual(client.block(), ("ACK", []))
        self.assertEqual(client.block(), (ROUTING, ["0 2", "1 2"]))
        writes = self.wait_writes(app, before + 2)
        self.assertEqual([b for _ms, b in writes[before:]],
                         [control_byte(13, 13), control_byte(3, 3)])
        self.assert_paused(writes, before, "a routing request")
        app.wait_until(lambda s: (s.lit("A"), s.lit("B")) == ([3], [3]), what="A 3 and B 3 lit")

        # Input 4 disconnects the channel and keeps its input, as the menu does.
        client.send("VIDEO OUTPUT ROUTING:\n0 4\n\n")
        self.assertEqual(client.block(), ("ACK", []))
        self.assertEqual(client.block(), (ROUTING, ["0 4"]))
        self.assertEqual([b for _ms, b in self.wait_writes(app, before + 3)[before + 2:]],
                         [control_byte(13, 3)])
        # The boxes stand B, A from the left.
        app.wait_until(lambda s: s.lit("A") == [] and s.groups[1][0] == "Kanał A - Rozłączony !",
                       what="channel A disconnected")

        # What cannot be carried out whole changes nothing.
        client.send("VIDEO OUTPUT ROUTING:\n0 1\n1 7\n\n")
        self.assertEqual(client.block(), ("NAK", []))
        self.assertTrue(client.quiet(0.3))
        self.assertEqual(len(self.writes(app)), before + 3)

    def test_a_block_naming_both_outputs_is_one_change_and_nobody_waits_for_it(self):
        app, port = self.start_server(Wygaszenie=1, StanA=1, StanB=1)
        router, other = self.connect(port), self.connect(port)
        router.dump()
        other.dump()
        before = len(self.wait_writes(app, 4))  # the load: two blanked selections

        router.send("VIDEO OUTPUT ROUTING:\n0 1\n1 2\n\n")
        self.assertEqual(router.blocks_until(ROUTING), [("ACK", []), (ROUTING, ["0 1", "1 2"])])
        # While the change pauses, another client is answered and the window
        # already shows the new inputs.
        self.wait_writes(app, before + 1)
        other.send("PING:\n\n")
        self.assertEqual(other.blocks_until("ACK"), [(ROUTING, ["0 1", "1 2"]), ("ACK", [])])
        self.assertEqual(len(self.writes(app)), before + 1, "the pause was over before the answer")
        app.wait_until(lambda s: (s.lit("A"), s.lit("B")) == ([2], [3]), what="A 2 and B 3 lit")

        writes = self.wait_writes(app, before + 2)
        self.assertEqual([b for _ms, b in writes[before:]],
                         [control_byte(12, 13), control_byte(2, 3)])
        self.assert_paused(writes, before, "a block naming both outputs")
        self.assertTrue(router.quiet(0.6))
        self.assertEqual(len(self.writes(app)), before + 2)

    def test_clients_routing_with_blanking_leave_every_ping_answered_at_once(self):
        app, port = self.start_server(Wygaszenie=1)
        routers = [self.connect(port) for _ in range(3)]
        pinger = self.connect(port)
        for client in routers + [pinger]:
            client.dump()
        # Three clients route four times a second each for three seconds,
        # while the fourth asks for an answer ten times a second.
        latencies = []
        start = time.monotonic()
        for tick in range(30):
            if tick % 2 == 0:
                for number, client in enumerate(routers):
                    client.send("VIDEO OUTPUT ROUTING:\n%d %d\n\n" % (number % 2, tick % 4))
            sent = time.monotonic()
            pinger.send("PING:\n\n")
            while pinger.block()[0] != "ACK":
                pass
            latencies.append(time.monotonic() - sent)
            time.sleep(max(0.0, start + (tick + 1) * 0.1 - time.monotonic()))
        self.assertLess(max(latencies), 0.1, "the slowest answer, of %d" % len(latencies))
        for client in routers:
            self.assertTrue(any(header == "ACK" for header, _ in client.blocks_until("ACK")))

    def test_a_box_after_a_clicks_failed_write_does_not_hold_a_client(self):
        app, port = self.start_server()
        client = self.connect(port)
        client.dump()
        self.switch.fail_next(app, "FT_Write")
        app.click(PICTURES["A"][2][0])
        box = app.wait_box()
        self.assertEqual(box.text, "Błąd w komunikacji ze sprzętem...FT_Write")

        # The box is open: a client's requests are carried out meanwhile.
        self.assertEqual(client.blocks_until(ROUTING)[-1], (ROUTING, ["0 1"]))
        header, lines = client.block()
        self.assertEqual((header, lines[0]), (DEVICE, "Device present: false"))
        client.send("VIDEO OUTPUT ROUTING:\n1 3\n\n")
        self.assertEqual(client.blocks_until(ROUTING), [("ACK", []), (ROUTING, ["1 3"])])
        client.send("PING:\n\n")
        self.assertEqual(client.block(), ("ACK", []))
        app.wait_until(lambda s: (s.lit("A"), s.lit("B")) == ([2], [4]), what="A 2 and B 4 lit")
        self.assertEqual(len(app.boxes()), 1)
        box.press("OK")
        app.wait_until(lambda s: s.visible, what="the window alone")

    def test_a_change_from_the_window_or_a_client_reaches_every_client(self):
        app, port = self.start_server()
        first, second = self.connect(port), self.connect(port)
        first.dump()
        second.dump()

        app.click(PICTURES["A"][4][0])
        for client in (first, second):
            self.assertEqual(client.block(), (ROUTING, ["0 3"]))
        app.command(CMD_DISCONNECT_A)
        for client in (first, second):
            self.assertEqual(client.block(), (ROUTING, ["0 4"]))

        first.send("VIDEO OUTPUT ROUTING:\n1 1\n\n")
        self.assertEqual(first.blocks_until(ROUTING), [("ACK", []), (ROUTING, ["1 1"])])
        self.assertEqual(second.block(), (ROUTING, ["1 1"]))
        app.wait_until(lambda s: s.lit("B") == [2], what="B 2 lit")
        self.assertEqual(self.writes(app)[-1], control_byte(14, 2))

    def test_the_switch_pulled_out_and_plugged_in_again(self):
        app, port = self.start_server()
        client = self.connect(port)
        client.dump()

        self.switch.pull(app)
        header, lines = client.block()
        self.assertEqual((header, lines[0]), (DEVICE, "Device present: false"))

        # Requests are taken as clicks are: the window follows, the switch
        # is not there to get anything.
        written = len(self.writes(app))
        client.send("VIDEO OUTPUT ROUTING:\n0 2\n\n")
        self.assertEqual(client.blocks_until(ROUTING), [("ACK", []), (ROUTING, ["0 2"])])
        app.wait_until(lambda s: s.lit("A") == [3], what="A 3 lit")
        self.assertEqual(len(self.writes(app)), written)

        self.switch.plug(app)
        state, order = client.dump()
        self.assertEqual(order[0], DEVICE)
        self.assertEqual(state[DEVICE][0], "Device present: true")
        self.assertEqual(state[ROUTING], ["0 2", "1 0"])
        self.assertEqual(self.writes(app)[-1], control_byte(3, 1))

    def test_labels_set_by_one_client_reach_another_and_the_next_run(self):
        app, port = self.start_server()
        first, second = self.connect(port), self.connect(port)
        first.dump()
        second.dump()

        first.send("INPUT LABELS:\n0 Kamera ś 1\n4 Czarny\n\nOUTPUT LABELS:\n1 Ekran\n\n")
        self.assertEqual(first.blocks_until("OUTPUT LABELS:"), [
            ("ACK", []), (INPUT_LABELS, ["0 Kamera ś 1", "4 Czarny"]),
            ("ACK", []), ("OUTPUT LABELS:", ["1 Ekran"])])
        self.assertEqual(second.blocks_until("OUTPUT LABELS:"), [
            (INPUT_LABELS, ["0 Kamera ś 1", "4 Czarny"]), ("OUTPUT LABELS:", ["1 Ekran"])])
        first.send("INPUT LABELS:\n1 %s\n\n" % ("x" * 65))
        self.assertEqual(first.block(), ("NAK", []))
        # The window names its inputs so too (their accessible description;
        # the name stays "Kanał A, wejście 1").
        described = {c["id"]: (c["name"], c["description"])
                     for c in app.accessibility()["controls"] if c["id"] in (1012, 1011)}
        self.assertEqual(sorted(described.values()),
                         [("Kanał A, wejście 1", "Kamera ś 1"),
                          ("Kanał A, wejście 3", "Wejście 3")])

        stored = self.stored()
        self.assertEqual(stored["NazwaWejscia1"], ("sz", "Kamera ś 1"))
        self.assertEqual(stored["NazwaWejscia5"], ("sz", "Czarny"))
        self.assertEqual(stored["NazwaKanaluB"], ("sz", "Ekran"))

        # The next run, on another port (the old one may linger in TIME_WAIT).
        app.close()
        app.wait_exit()
        port = free_port()
        self.reg_set("HKCU", SETTINGS_KEY, "ZdalnyPort", "dword", port)
        self.start().wait_window()
        state, _ = self.connect(port).dump()
        self.assertEqual(state[INPUT_LABELS], ["0 Kamera ś 1"] + DEFAULT_INPUT_LABELS[1:4] +
                         ["4 Czarny"])
        self.assertEqual(state["OUTPUT LABELS:"], ["0 Kanał A", "1 Ekran"])

    def test_a_client_that_waits_for_every_ack_among_16_gets_each_answer_and_update(self):
        app, port = self.start_server()
        clients = [self.connect(port) for _ in range(16)]
        for client in clients:
            client.dump()
        requester, others = clients[0], clients[1:]
        before = len(self.writes(app))
        to_ack, to_update = [], []
        for number in range(200):
            sent = time.monotonic()
            requester.send("VIDEO OUTPUT ROUTING:\n0 %d\n\n" % (number % 4))
            self.assertEqual(requester.block(), ("ACK", []), "request %d" % number)
            to_ack.append(time.monotonic() - sent)
            self.assertEqual(requester.block(), (ROUTING, ["0 %d" % (number % 4)]))
            to_update.append(time.monotonic() - sent)
        # Speed is the benchmark's (bench/router.py); the figures of this run:
        for name, values in (("ACK", to_ack), ("update", to_update)):
            ordered = sorted(values)
            print("      request to %s: median %.1f ms, 99th percentile %.1f ms" % (
                name, statistics.median(values) * 1000, ordered[int(0.99 * (len(ordered) - 1))] * 1000))
        # Every other client heard every change, in order.
        updates = [(ROUTING, ["0 %d" % (number % 4)]) for number in range(200)]
        for other in others:
            self.assertEqual([other.block() for _ in updates], updates)
        writes = self.wait_writes(app, before + 200)
        self.assertEqual(writes[-1][1], control_byte(4, 1))

    def test_a_pipelined_burst_of_100_routes_is_acknowledged_in_order_and_ends_on_the_last(self):
        app, port = self.start_server()
        requester, other = self.connect(port), self.connect(port)
        requester.dump()
        other.dump()
        before = len(self.writes(app))
        routes = ["0 %d" % (number % 4) if number % 3 else "1 %d" % (number % 4)
                  for number in range(100)]
        requester.send("".join("%s\n%s\n\n" % (ROUTING, route) for route in routes))
        for route in routes:
            self.assertEqual(requester.block(), ("ACK", []), route)
            self.assertEqual(requester.block(), (ROUTING, [route]))
        self.assertEqual([other.block() for _ in routes], [(ROUTING, [route]) for route in routes])
        # Each reached the switch, the last last: A on input 3 (route 98),
        # B on input 4 (route 99).
        writes = self.wait_writes(app, before + 100)
        self.assertEqual(len(writes), before + 100)
        self.assertEqual(writes[-1][1], control_byte(3, 4))
        app.wait_until(lambda s: (s.lit("A"), s.lit("B")) == ([3], [4]), what="A 3 and B 4 lit")

    def test_the_close_of_a_dropped_client_never_reaches_a_newcomer(self):
        app, port = self.start_server()
        busy = self.connect(port)
        busy.dump()
        burst = "".join("%s\n0 %d\n\n" % (ROUTING, number % 4) for number in range(100))
        for attempt in range(10):
            # While the server answers a burst, a newcomer connects and a
            # client resets its connection: the burst's updates to it fail
            # and drop it, and the newcomer may be given its socket's handle
            # while the close of the old connection still waits to be read.
            dropped = self.connect_accepted(port)
            busy.send(burst)
            newcomer = self.connect(port)
            dropped.sock.setsockopt(socket.SOL_SOCKET, socket.SO_LINGER, struct.pack("ii", 1, 0))
            dropped.close()
            try:
                newcomer.dump()
                newcomer.send("PING:\n\n")
                self.assertEqual(newcomer.blocks_until("ACK")[-1], ("ACK", []))
            except Closed:
                self.fail("attempt %d: the newcomer was closed" % attempt)
            newcomer.close()
            for _ in range(200):
                busy.block()

    def assert_closed_without_a_byte(self, port):
        stranger = self.connect(port, source=ELSEWHERE)
        self.assertTrue(stranger.wait_closed(), "a client from elsewhere stays connected")
        self.assertEqual(stranger.received, 0)

    def test_a_client_the_list_leaves_out_is_closed_without_a_byte(self):
        app, port = self.start_server(ZdalnySiec=1, ZdalniKlienci="10.1.2.0/24")
        local = self.connect(port)
        local.dump()
        self.assert_closed_without_a_byte(port)
        # It took no place and cost no one anything: this computer's client
        # goes on, and is told nothing of it.
        local.send("PING:\n\n")
        self.assertEqual(local.block(), ("ACK", []))
        self.assertTrue(local.quiet(0.5))

    def test_the_dialogs_list_is_stored_in_effect_at_once_and_refused_with_a_bad_entry(self):
        app, port = self.start_server(ZdalnySiec=1, ZdalniKlienci="10.1.2.0/24")
        local = self.connect(port)
        local.dump()

        app.command(CMD_REMOTE_CONTROL)
        dialog = app.wait_box()
        field = self.probe.run("dlg-text", dialog.hwnd, REMOTE_CLIENTS)
        self.assertEqual((field["text"], field["enabled"]), ("10.1.2.0/24", True))
        self.probe.run("dlg-text", dialog.hwnd, REMOTE_CLIENTS, "10.1.2.0/24, %s" % ELSEWHERE)
        dialog.press("OK")
        self.assertEqual(
            self.wait_for(lambda: self.stored().get("ZdalniKlienci"),
                          lambda value: value == ("sz", "10.1.2.0/24 %s" % ELSEWHERE)),
            ("sz", "10.1.2.0/24 %s" % ELSEWHERE))
        admitted = self.connect(port, source=ELSEWHERE)
        state, _ = admitted.dump()
        self.assertEqual(state[ROUTING], ["0 0", "1 0"])

        # A bad entry: a box names it, the dialog stays open and nothing is
        # stored or changed.
        app.command(CMD_REMOTE_CONTROL)
        dialog = app.wait_box()
        self.probe.run("dlg-text", dialog.hwnd, REMOTE_CLIENTS, "10.1 192.168.10.5/24")
        self.probe.run("press", dialog.hwnd, "#%d" % REMOTE_APPLY)
        box = self.wait_for(lambda: [b for b in app.boxes() if b.owner == dialog.hwnd],
                            lambda boxes: boxes)
        self.assertEqual(len(box), 1, "a box over the dialog")
        self.assertEqual((box[0].caption, box[0].text_lf),
                         ("Sterowanie zdalne",
                          "Niepoprawne wpisy na liście klientów: 10.1 192.168.10.5/24\n\n"
                          "Podaj adresy IPv4 (10.1.2.3) lub sieci (192.168.10.0/24), oddzielone "
                          "spacjami, przecinkami lub średnikami."))
        box[0].press("OK")
        self.assertEqual(self.wait_for(lambda: [b.hwnd for b in app.boxes()],
                                       lambda boxes: len(boxes) == 1), [dialog.hwnd])
        self.assertEqual(self.stored()["ZdalniKlienci"], ("sz", "10.1.2.0/24 %s" % ELSEWHERE))
        admitted.send("PING:\n\n")
        self.assertEqual(admitted.block(), ("ACK", []))

        # A list that leaves it out again closes it at once; this computer's
        # client stays, on the same listener.
        self.probe.run("dlg-text", dialog.hwnd, REMOTE_CLIENTS, ";10.1.2.0/24;")
        self.probe.run("press", dialog.hwnd, "#%d" % REMOTE_APPLY)
        self.assertTrue(admitted.wait_closed(), "the client left out stays connected")
        self.assertEqual(self.probe.run("dlg-text", dialog.hwnd, REMOTE_CLIENTS)["text"],
                         "10.1.2.0/24")
        self.assertEqual(self.stored()["ZdalniKlienci"], ("sz", "10.1.2.0/24"))
        local.send("PING:\n\n")
        self.assertEqual(local.block(), ("ACK", []))
        self.assert_closed_without_a_byte(port)
        dialog.press("Anuluj")

    def test_a_clients_policy_greys_the_field_and_one_not_read_lets_in_this_computer_alone(self):
        policies = r"Software\Policies\TAVERON\selvix"
        self.addCleanup(self.probe.reg_delete_key, "HKLM", policies)
        self.reg_set("HKLM", policies, "ZdalniKlienci", "dword", 1)
        app, port = self.start_server(ZdalnySiec=1, ZdalniKlienci="")
        self.connect(port).dump()
        self.assert_closed_without_a_byte(port)
        app.command(CMD_REMOTE_CONTROL)
        dialog = app.wait_box()
        field = self.probe.run("dlg-text", dialog.hwnd, REMOTE_CLIENTS)
        self.assertEqual((field["text"], field["enabled"]), ("127.0.0.1", False))
        dialog.press("OK")
        self.assertEqual(self.stored()["ZdalniKlienci"], ("sz", ""), "the user's own value stays")

    def test_bad_clients_cost_only_their_own_connection(self):
        app, port = self.start_server()
        good = self.connect(port)
        good.dump()

        with self.subTest("more clients than the limit"):
            others = [self.connect(port) for _ in range(15)]
            for other in others:
                other.dump()
            refused = self.connect(port)
            self.assertTrue(refused.wait_closed())
            self.assertEqual(refused.received, 0)
            # Silent, but not for long: every one keeps its place.
            for other in [good] + others:
                other.send("PING:\n\n")
                self.assertEqual(other.block(), ("ACK", []))
            for other in others:
                other.close()
        with self.subTest("garbage without a line end"):
            garbage = self.connect_accepted(port)
            garbage.send(bytes(range(11, 256)) * 8)
            self.assertTrue(garbage.wait_closed())
        with self.subTest("half a block, then a reset"):
            half = self.connect_accepted(port)
            half.send("VIDEO OUTPUT ROUTING:\n0 ")
            # A linger of 0: the close resets the connection.
            half.sock.setsockopt(socket.SOL_SOCKET, socket.SO_LINGER, struct.pack("ii", 1, 0))
            half.close()
        with self.subTest("a client that never reads"):
            silent = self.connect(port, receive_buffer=4096)
            # The longest updates there are, long labels, also go to the silent
            # client: far more of them than its bound and the buffers between
            # hold.
            label = "\U0001F3A5" * 64
            batch = 50
            while good.received < 1024 * 1024:
                good.send("".join("INPUT LABELS:\n%d %s\n\n" % (n % 4, label)
                                  for n in range(batch)))
                for _ in range(batch):
                    self.assertEqual(good.blocks_until(INPUT_LABELS)[0], ("ACK", []))
            self.assertTrue(silent.wait_closed(30), "the silent client was never dropped")
            # What it could still read: its bound and the buffers, no more.
            self.assertLess(silent.received, 512 * 1024)

        # Everything else goes on: the window and the well-behaved client.
        good.send("PING:\n\n")
        self.assertEqual(good.block(), ("ACK", []))
        app.click(PICTURES["B"][3][0])
        self.assertEqual(good.blocks_until(ROUTING)[-1], (ROUTING, ["1 2"]))
        self.assertEqual(app.boxes(), [])


if __name__ == "__main__":
    import unittest
    unittest.main()
