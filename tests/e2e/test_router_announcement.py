"""The router's name and its announcement on the network: the dump's
friendly name (the computer's, or the one set), a change of it in the
"Sterowanie zdalne" dialog reaching connected clients at once, and the
DNS-SD announcement. Wine's dnsapi.dll has no DnsServiceRegister, so the
program runs there as on a Windows before 10 1903; the stand-in responder
(tools/dnssd_stand_in) shows the registrations the program makes."""

from harness import CMD_REMOTE_CONTROL, E2ETestCase
from router_client import RouterClient, free_port

DEVICE = "VIDEOHUB DEVICE:"
# The controls of the dialog "Sterowanie zdalne…".
REMOTE_PORT, REMOTE_NETWORK, REMOTE_APPLY = 403, 404, 407
REMOTE_NAME, REMOTE_ANNOUNCE = 431, 432
SERVICE = "._blackmagic._tcp.local"
NO_RESPONDER = ("Ta wersja Windows nie ogłasza go w sieci: systemy sterowania nie znajdą go po "
                "nazwie, tylko po adresie.")


class RouterAnnouncementTest(E2ETestCase):

    def connect(self, port):
        client = RouterClient(port)
        self.addCleanup(client.close)
        return client

    def computer(self):
        """{"name", "dns_host"} of the prefix's computer."""
        return self.probe.run("computer")

    def open_dialog(self, app):
        app.command(CMD_REMOTE_CONTROL)
        return app.wait_box()

    def apply(self, app, dialog, previous):
        """Presses Zastosuj; the state line the dialog shows next."""
        self.probe.run("press", dialog.hwnd, "#%d" % REMOTE_APPLY)
        return self.wait_for(lambda: app.boxes()[0].text, lambda text: text != previous)

    def set_name(self, dialog, name):
        self.assertEqual(self.probe.run("dlg-text", dialog.hwnd, REMOTE_NAME, name)["text"], name)

    def test_the_dump_names_the_router_after_the_computer_or_as_stored(self):
        computer = self.computer()["name"]
        self.assertTrue(computer)
        _app, port = self.start_server()
        state, _ = self.connect(port).dump()
        self.assertEqual(state[DEVICE][1:3], ["Model name: Przełącznik Video",
                                              "Friendly name: " + computer])

        self.new_case("a stored name")
        _app, port = self.start_server(NazwaRoutera="Aula 7")
        state, _ = self.connect(port).dump()
        self.assertEqual(state[DEVICE][2], "Friendly name: Aula 7")

    def test_a_policys_name_greys_the_field_and_one_that_is_no_name_fixes_the_default(self):
        policies = r"Software\Policies\TAVERON\selvix"
        self.addCleanup(self.probe.reg_delete_key, "HKLM", policies)
        computer = self.computer()["name"]
        for policy, shown in (("WYKLADY", "WYKLADY"), ("sala.7", computer)):
            with self.subTest(policy=policy):
                self.new_case(policy)
                self.reg_set("HKLM", policies, "NazwaRoutera", "sz", policy)
                app, port = self.start_server(NazwaRoutera="Aula 7")
                self.assertEqual(self.connect(port).dump()[0][DEVICE][2], "Friendly name: " + shown)
                dialog = self.open_dialog(app)
                field = self.probe.run("dlg-text", dialog.hwnd, REMOTE_NAME)
                self.assertEqual((field["text"], field["enabled"]), (shown, False))
                dialog.press("OK")
                self.assertEqual(self.stored()["NazwaRoutera"], ("sz", "Aula 7"))

    def test_a_name_changed_in_the_dialog_reaches_a_connected_client_at_once(self):
        computer = self.computer()["name"]
        app, port = self.start_server()
        client = self.connect(port)
        client.dump()

        dialog = self.open_dialog(app)
        shown = self.probe.run("dlg-text", dialog.hwnd, REMOTE_NAME)
        self.assertEqual((shown["text"], shown["enabled"]), (computer, True))
        # A name the network cannot hold keeps the dialog open, with why.
        self.set_name(dialog, "sala.7")
        self.assertEqual(self.apply(app, dialog, dialog.text),
                         "Nazwa routera: najwyżej 64 znaki, bez kropki, znaku \\ i znaków "
                         "sterujących.")
        self.set_name(dialog, "AULA-3")
        self.assertEqual(self.apply(app, dialog, app.boxes()[0].text),
                         "Nasłuchuje na 127.0.0.1, port %d." % port)
        header, lines = client.block()
        self.assertEqual((header, lines[2]), (DEVICE, "Friendly name: AULA-3"))
        # The client kept its connection.
        client.send("PING:\n\n")
        self.assertEqual(client.block(), ("ACK", []))
        dialog.press("OK")
        self.assertEqual(self.stored()["NazwaRoutera"], ("sz", "AULA-3"))
        self.assertEqual(self.connect(port).dump()[0][DEVICE][2], "Friendly name: AULA-3")

    def test_where_windows_has_no_dns_sd_registration_the_dialog_says_so(self):
        # Wine's own dnsapi.dll, as Windows before 10 1903: the server works.
        app, port = self.start_server(ZdalnySiec=1)
        self.connect(port).dump()
        dialog = self.open_dialog(app)
        self.assertEqual(dialog.text, "Nasłuchuje na wszystkich adresach, port %d. %s" % (
            port, NO_RESPONDER))
        # Turned off, nothing is said of it.
        self.probe.run("press", dialog.hwnd, "#%d" % REMOTE_ANNOUNCE)
        self.assertEqual(self.apply(app, dialog, dialog.text),
                         "Nasłuchuje na wszystkich adresach, port %d." % port)
        dialog.press("OK")
        self.assertEqual(self.stored()["ZdalneOgloszenie"], ("dword", 0))

    def test_the_responder_is_given_the_record_and_each_change_withdraws_it_first(self):
        self.use_dnssd_stand_in()
        computer = self.computer()
        name, host = computer["name"], computer["dns_host"] + ".local"

        def registered(router, port):
            return ["register", router + SERVICE, host, str(port), "class=Videohub",
                    "name=" + router, "protocol version=2.8", "unique id=" + unique_id]

        def withdrawn(router):
            return ["deregister", router + SERVICE]

        with self.step("127.0.0.1 only: nothing announced"):
            _app, port = self.start_server(env=self.dnssd_env())
            self.connect(port).dump()
            self.assert_stays(lambda: self.dnssd_log() == [], "nothing logged")

        self.new_case("every address")
        app, port = self.start_server(env=self.dnssd_env(), ZdalnySiec=1)
        unique_id = self.connect(port).dump()[0][DEVICE][3].split(": ", 1)[1]
        expected = [registered(name, port)]
        with self.step("announced at the start"):
            self.assertEqual(self.wait_dnssd_log(1), expected)
        dialog = self.open_dialog(app)
        self.assertEqual(dialog.text, 'Nasłuchuje na wszystkich adresach, port %d. Ogłasza się '
                         'w sieci jako "%s".' % (port, name))
        shown = [dialog.text]

        def change(controls, *lines):
            """Presses the controls and Zastosuj: the responder is told `lines`
            next; the dialog's new state line."""
            for control in controls:
                self.probe.run("press", dialog.hwnd, "#%d" % control)
            shown.append(self.apply(app, dialog, shown[-1]))
            expected.extend(lines)
            self.assertEqual(self.wait_dnssd_log(len(expected)), expected)
            return shown[-1]

        with self.step("a new name"):
            self.set_name(dialog, "AULA-3")
            change([], withdrawn(name), registered("AULA-3", port))
        with self.step("127.0.0.1 only"):
            change([REMOTE_NETWORK], withdrawn("AULA-3"))
        with self.step("every address again, on another port"):
            # Another port: the old one may linger in TIME_WAIT.
            new_port = free_port()
            self.probe.run("dlg-text", dialog.hwnd, REMOTE_PORT, str(new_port))
            self.assertEqual(change([REMOTE_NETWORK], registered("AULA-3", new_port)),
                             'Nasłuchuje na wszystkich adresach, port %d. Ogłasza się w sieci '
                             'jako "AULA-3".' % new_port)
        with self.step("the announcement turned off and on"):
            change([REMOTE_ANNOUNCE], withdrawn("AULA-3"))
            change([REMOTE_ANNOUNCE], registered("AULA-3", new_port))
        dialog.press("OK")
        with self.step("the program ends"):
            app.close()
            app.wait_exit()
            expected += [withdrawn("AULA-3")]
            self.assertEqual(self.wait_dnssd_log(len(expected)), expected)

    def test_a_registration_the_responder_refuses_is_said_and_never_withdrawn(self):
        self.use_dnssd_stand_in()
        name = self.computer()["name"]
        # ERROR_TIMEOUT, once the registration completes.
        app, port = self.start_server(env=dict(self.dnssd_env(), SELVIX_DNSSD_STATUS="1460"),
                                      ZdalnySiec=1)
        self.assertEqual([line[:2] for line in self.wait_dnssd_log(1)],
                         [["register", name + SERVICE]])
        self.connect(port).dump()
        refused = "Nasłuchuje na wszystkich adresach, port %d. Windows nie ogłosił go w sieci." % port

        def shown():
            # The refusal comes from the responder's thread, at its own time.
            dialog = self.open_dialog(app)
            text = dialog.text
            dialog.press("Anuluj")
            return text

        self.assertEqual(self.wait_for(shown, lambda text: text == refused), refused)
        app.close()
        app.wait_exit()
        self.assertEqual(len(self.dnssd_log()), 1, "nothing was announced to withdraw")

    def test_a_registration_still_under_way_is_withdrawn_once_it_completes(self):
        self.use_dnssd_stand_in()
        name = self.computer()["name"]
        # Each call completes 3 s after it was made: far longer than a
        # rename in the dialog, or the end of the program, takes.
        def slow():
            return dict(self.dnssd_env(), SELVIX_DNSSD_DELAY_MS="3000")

        with self.step("renamed while the first registration is under way"):
            app, _port = self.start_server(env=slow(), ZdalnySiec=1)
            self.wait_dnssd_log(1)
            dialog = self.open_dialog(app)
            self.set_name(dialog, "AULA-3")
            self.apply(app, dialog, dialog.text)
            dialog.press("OK")
            # The new name at once, the old one withdrawn once it is registered.
            self.assertEqual([line[:2] for line in self.wait_dnssd_log(3)],
                             [["register", name + SERVICE], ["register", "AULA-3" + SERVICE],
                              ["deregister", name + SERVICE]])
        self.new_case("the program ends")
        with self.step("the program ends while its registration is under way"):
            app, _port = self.start_server(env=slow(), ZdalnySiec=1)
            self.wait_dnssd_log(1)
            app.close()
            app.wait_exit()
            self.assertEqual([line[:2] for line in self.dnssd_log()],
                             [["register", name + SERVICE], ["cancel"]])

if __name__ == "__main__":
    import unittest
    unittest.main()
