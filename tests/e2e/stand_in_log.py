"""The log of the stand-in for the vendor's programs (SELVIX_STANDIN_LOG):
one line per start, its own path, a tab, its whole command line."""

import re
from dataclasses import dataclass
from pathlib import Path

from sim_log import complete_lines


def split_command_line(command_line):
    """A Windows command line split into its words the way CommandLineToArgvW
    and the C run time do: the program's name first (up to the next quote
    when it starts with one, else up to white space), then the arguments
    (white space separates, double quotes group and are dropped, 2n
    backslashes before a quote stand for n, 2n+1 for n and a literal quote)."""
    words = []
    i, n = 0, len(command_line)
    if command_line.startswith('"'):
        end = command_line.find('"', 1)
        end = n if end < 0 else end
        words.append(command_line[1:end])
        i = end + 1
    else:
        while i < n and command_line[i] not in " \t":
            i += 1
        words.append(command_line[:i])
    while True:
        while i < n and command_line[i] in " \t":
            i += 1
        if i >= n:
            return words
        word, quoted = [], False
        while i < n and (quoted or command_line[i] not in " \t"):
            c = command_line[i]
            if c == "\\":
                j = i
                while j < n and command_line[j] == "\\":
                    j += 1
                count = j - i
                if j < n and command_line[j] == '"':
                    word.append("\\" * (count // 2))
                    if count % 2:
                        word.append('"')
                        j += 1
                    i = j
                else:
                    word.append("\\" * count)
                    i = j
            elif c == '"':
                if quoted and i + 1 < n and command_line[i + 1] == '"':
                    word.append('"')
                    i += 2
                    continue
                quoted = not quoted
                i += 1
            else:
                word.append(c)
                i += 1
        words.append("".join(word))


@dataclass(frozen=True)
class StandInRun:
    """One start of the stand-in for the vendor's programs, as it logged it."""
    path: str            # its own path (GetModuleFileName)
    command_line: str    # its whole command line (GetCommandLine)

    @property
    def words(self):
        """The command line split into words (the program's name first)."""
        return split_command_line(self.command_line)

    @property
    def arguments(self):
        """What follows the program's name on the command line, as it is."""
        line = self.command_line
        if line.startswith('"'):
            end = line.find('"', 1)
            rest = line[end + 1:] if end >= 0 else ""
        else:
            m = re.match(r"[^ \t]*", line)
            rest = line[m.end():]
        return rest.lstrip(" \t")


def read_stand_in_log(path):
    """[StandInRun] from a SELVIX_STANDIN_LOG file (empty when there is none)."""
    path = Path(path)
    if not path.exists():
        return []
    runs = []
    for line in complete_lines(path):
        if line:
            own, _tab, command_line = line.partition("\t")
            runs.append(StandInRun(own, command_line))
    return runs
