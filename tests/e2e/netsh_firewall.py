"""Windows' firewall as the installers' netsh commands would leave it. Wine's
netsh does nothing; the stand-in put in its place (tools/stand_in) logs each
command line, and Firewall plays them on a list of inbound rules as netsh
reads them."""

# The firewall's inbound rule that the installer and the MSI add for the
# installed program, as the README names it.
RULE_NAME = "selvix - sterowanie zdalne"


def our_rule(program):
    """The rule of ours for `program` (a full Windows path), netsh's words."""
    return {"name": RULE_NAME, "program": program, "dir": "in", "action": "allow",
            "protocol": "TCP", "profile": "domain,private", "enable": "yes"}


def _settings(words, command_line):
    """{setting: value} of netsh's `setting=value` words."""
    settings = {}
    for word in words:
        setting, equals, value = word.partition("=")
        if not equals or setting.lower() in settings:
            raise AssertionError("netsh would refuse %r in: %s" % (word, command_line))
        settings[setting.lower()] = value
    return settings


def _matches(rule, criteria):
    """Whether a rule meets every criterion of a delete (names and paths
    compared as Windows does, without regard to case)."""
    return all(rule.get(setting, "").casefold() == value.casefold()
               for setting, value in criteria.items())


class Firewall:
    """Inbound rules, each {setting: value} as netsh's `add rule` takes them."""

    def __init__(self, rules=()):
        self.rules = [dict(rule) for rule in rules]

    def replay(self, runs, netsh):
        """Plays the stand-in's runs ([StandInRun]) in order; each must be the
        netsh at `netsh` (a Windows path), started by that full path."""
        for run in runs:
            words = run.words
            if (run.path.casefold() != netsh.casefold()
                    or words[0].casefold() != netsh.casefold()):
                raise AssertionError("not %s by its full path: %s" % (netsh, run.command_line))
            verb = [word.lower() for word in words[1:5]]
            settings = _settings(words[5:], run.command_line)
            if verb == ["advfirewall", "firewall", "add", "rule"]:
                self.rules.append(settings)
            elif verb == ["advfirewall", "firewall", "delete", "rule"] and "name" in settings:
                self.rules = [rule for rule in self.rules if not _matches(rule, settings)]
            else:
                raise AssertionError("not a firewall rule's command: %s" % run.command_line)
        return self.rules
