#!/usr/bin/env bash
# Makes Debian's 32-bit Wine run on a kernel that refuses 32-bit Linux
# programs ("Exec format error"), by running i386 programs through user-mode
# QEMU registered with binfmt_misc. Does nothing where 32-bit Wine already
# runs. Called by setup.sh after Wine is installed; needs root (sudo).
#
# Debian 12's own qemu-user (7.2) does not serve: it ignores
# MAP_FIXED_NOREPLACE and Wine dies at birth ("failed to map the shared user
# data"). The qemu-user of Debian 12's backports (10.x) works; only its static
# qemu-i386 is taken, from the machine's own Debian mirror, through a private
# apt configuration that leaves the system's apt sources as they are.
set -euo pipefail

WINE32=/usr/lib/wine/wine
QEMU=/usr/local/lib/selvix/qemu-i386
HANDLER=qemu-i386
BINFMT=/proc/sys/fs/binfmt_misc
# i386 ELF executables (EM_386), as in QEMU's own binfmt table.
MAGIC='\x7fELF\x01\x01\x01\x00\x00\x00\x00\x00\x00\x00\x00\x00\x02\x00\x03\x00'
MASK='\xff\xff\xff\xff\xff\xfe\xfe\x00\xff\xff\xff\xff\xff\xff\xff\xff\xfe\xff\xff\xff'

SUDO=()
if [ "$(id -u)" -ne 0 ]; then SUDO=(sudo); fi

wine32_runs() { "$WINE32" --version >/dev/null 2>&1; }

if wine32_runs; then exit 0; fi
if [ ! -x "$WINE32" ]; then
  echo "setup: 32-bit Wine ($WINE32) is not installed" >&2
  exit 1
fi

if [ ! -x "$QEMU" ]; then
  echo "setup: this kernel refuses 32-bit programs; installing the static qemu-i386 of Debian 12's backports" \
       "as $QEMU and registering it with binfmt_misc for i386 programs" \
       "(undo: echo -1 > $BINFMT/$HANDLER; rm $QEMU)"
  # The mirror the machine already uses for bookworm itself.
  mirror=$(apt-get indextargets --no-release-info --format '$(REPO_URI) $(RELEASE) $(TARGET_OF)' \
             | awk '$2 == "bookworm" && $3 == "deb" { print $1; exit }')
  if [ -z "$mirror" ]; then
    echo "setup: no Debian 12 (bookworm) source in this machine's apt configuration; cannot fetch qemu-user" >&2
    exit 1
  fi
  work=$(mktemp -d)
  trap 'rm -rf "$work"' EXIT
  mkdir -p "$work/lists/partial" "$work/deb"
  echo "deb $mirror bookworm-backports main" >"$work/sources.list"
  apt_private=(-q -o Dir::Etc::SourceList="$work/sources.list" -o Dir::Etc::SourceParts=-
               -o Dir::State::Lists="$work/lists" -o APT::Sandbox::User=root)
  apt-get "${apt_private[@]}" update >"$work/update.log" 2>&1 \
    || { cat "$work/update.log" >&2; echo "setup: cannot read $mirror bookworm-backports" >&2; exit 1; }
  (cd "$work/deb" && apt-get "${apt_private[@]}" download qemu-user/bookworm-backports >/dev/null)
  dpkg-deb --fsys-tarfile "$work"/deb/qemu-user_*.deb | tar -x -C "$work" ./usr/bin/qemu-i386
  "${SUDO[@]}" install -D -m 0755 "$work/usr/bin/qemu-i386" "$QEMU"
fi

if [ ! -e "$BINFMT/register" ]; then
  "${SUDO[@]}" mount -t binfmt_misc binfmt_misc "$BINFMT"
fi
if [ -e "$BINFMT/$HANDLER" ]; then
  # A handler of another QEMU (the system's 7.2, say) cannot run Wine.
  echo -1 | "${SUDO[@]}" tee "$BINFMT/$HANDLER" >/dev/null
fi
# P: keep argv[0]; F: open the interpreter now, so it serves in any namespace.
printf ':%s:M::%s:%s:%s:PF' "$HANDLER" "$MAGIC" "$MASK" "$QEMU" | "${SUDO[@]}" tee "$BINFMT/register" >/dev/null

if ! wine32_runs; then
  echo "setup: 32-bit Wine does not run here, natively or through $QEMU:" >&2
  "$WINE32" --version >&2 || true
  exit 1
fi
echo "setup: 32-bit Wine runs through $QEMU ($("$WINE32" --version))"
