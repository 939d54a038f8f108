#!/usr/bin/env python3
"""The administrative template (cmake/packaging/policies): well-formed XML,
every policy writing under the program's policies key a value that the
program reads (a name of src/domain/names.h, never a channel code or the
window's position), and every text it shows in both languages."""

import re
import unittest
import xml.etree.ElementTree as ET
from pathlib import Path

ROOT = Path(__file__).resolve().parents[2]
POLICIES = ROOT / "cmake" / "packaging" / "policies"
NAMES = ROOT / "src" / "domain" / "names.h"
NS = {"p": "http://schemas.microsoft.com/GroupPolicy/2006/07/PolicyDefinitions"}
LANGUAGES = ("pl-PL", "en-US")
NOT_BY_POLICY = {"StanA", "StanB", "Pozycja_gora", "Pozycja_lewo"}


def cpp_strings(path):
    """{constant name: text} of the `inline constexpr char kName[] = "..."` lines,
    and of each text of the `inline constexpr const char* kName[N] = {...}`
    arrays as "kName[i]"."""
    text = path.read_text(encoding="utf-8")
    found = {}
    for name, literal in re.findall(r'constexpr char (k\w+)\[\]\s*=\s*((?:\s*"[^"]*")+)', text):
        found[name] = "".join(re.findall(r'"([^"]*)"', literal)).replace("\\\\", "\\")
    for name, items in re.findall(r'constexpr const char\* (k\w+)\[\d*\]\s*=\s*\{([^}]*)\}', text):
        for index, item in enumerate(re.findall(r'"([^"]*)"', items)):
            found["%s[%d]" % (name, index)] = item
    return found


class AdministrativeTemplate(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.admx = ET.parse(POLICIES / "selvix.admx").getroot()
        cls.adml = {lang: ET.parse(POLICIES / lang / "selvix.adml").getroot()
                    for lang in LANGUAGES}
        cls.names = cpp_strings(NAMES)

    def policies(self):
        return self.admx.findall("p:policies/p:policy", NS)

    def test_every_policy_writes_a_value_the_program_reads_under_its_policies_key(self):
        self.assertTrue(self.policies())
        program_values = set(self.names.values())
        for policy in self.policies():
            with self.subTest(policy.get("name")):
                self.assertEqual(policy.get("class"), "Machine")
                self.assertEqual(policy.get("key"), self.names["kPolicyKey"])
                value_names = [policy.get("valueName")] + [
                    element.get("valueName") for element in policy.iter()
                    if element is not policy and element.get("valueName")]
                for value in filter(None, value_names):
                    self.assertIn(value, program_values)
                    self.assertNotIn(value, NOT_BY_POLICY)

    def test_every_text_is_in_both_languages(self):
        used = set(re.findall(r"\$\(string\.(\w+)\)",
                              (POLICIES / "selvix.admx").read_text(encoding="utf-8")))
        for lang, adml in self.adml.items():
            with self.subTest(lang):
                ids = {s.get("id") for s in adml.findall("p:resources/p:stringTable/p:string", NS)}
                self.assertEqual(used - ids, set(), "texts missing")
                self.assertEqual(ids - used, set(), "texts nothing uses")
                presentations = {p.get("id") for p in
                                 adml.findall("p:resources/p:presentationTable/p:presentation", NS)}
                wanted = set(re.findall(r"\$\(presentation\.(\w+)\)",
                                        (POLICIES / "selvix.admx").read_text(encoding="utf-8")))
                self.assertEqual(wanted, presentations)


if __name__ == "__main__":
    unittest.main()
