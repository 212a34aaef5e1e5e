#!/usr/bin/env bash
# scripts/package.sh [--test]
# Builds the two Debian packages with CPack into build/packages: velmora-workstation and
# velmora-server. With --test (as root; needs the Debian package registry) it then installs
# both with `apt-get install ./*.deb` into a new minimal Debian 12 root (mmdebstrap), sets up
# the server there (velmora-server-setup --demo, on a loopback port), gives the workstation
# the INI the set-up wrote, and as a plain user runs srvsetup, signs in as a demo user through
# the installed programs' libraries and starts Velmora offscreen. The root is removed on
# success and kept with its log on failure.
#   VELMORA_PACKAGE_TEST_PORT  the test server's port (default 55489)
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
BUILD="${VELMORA_BUILD_DIR:-$ROOT/build}"
TEST=0
case "${1:-}" in
  "") ;;
  --test) TEST=1 ;;
  *) echo "usage: $0 [--test]" >&2; exit 2 ;;
esac

"$ROOT/scripts/install-deps.sh"
"$ROOT/scripts/build.sh" >/dev/null
OUT="$BUILD/packages"
rm -rf "$OUT"
(cd "$BUILD" && cpack -G DEB -B "$OUT" >/dev/null)
rm -rf "$OUT/_CPack_Packages"
ls "$OUT"/*.deb
[ "$TEST" = 1 ] || exit 0

[ "$(id -u)" -eq 0 ] || { echo "package.sh --test: needs root" >&2; exit 2; }
export DEBIAN_FRONTEND=noninteractive
command -v mmdebstrap >/dev/null || { apt-get update -qq; apt-get install -y -qq mmdebstrap >/dev/null; }
started=$(date +%s)
work="$(mktemp -d /tmp/velmora-package-test.XXXXXX)"
root="$work/root"
log="$work/log"
echo "package test: a new Debian 12 root in $work"
mmdebstrap --variant=apt bookworm "$root" >"$log" 2>&1 \
  || { echo "package test: could not build the root; see $log"; exit 1; }
cp /etc/resolv.conf "$root/etc/resolv.conf" 2>/dev/null || true
mkdir -p "$root/tmp/pkgs"
cp "$OUT"/*.deb "$root/tmp/pkgs/"
cp "$BUILD/tests/velmora-signin-check" "$root/tmp/"
# The demo administrator's password (README, "Demo logins").
printf 'YONetim26\n' > "$root/tmp/demo.pass"
mount -t proc proc "$root/proc"; mount --rbind /dev "$root/dev"
cleanup() { umount -R "$root/dev" "$root/proc" 2>/dev/null || umount -lR "$root/dev" "$root/proc" 2>/dev/null || true; }
trap cleanup EXIT

cat > "$root/tmp/test.sh" <<EOF
set -euxo pipefail
# No service starts while packages install: the root shares this machine's network, and
# its cluster is moved to a port of its own before it first starts.
printf '#!/bin/sh\nexit 101\n' > /usr/sbin/policy-rc.d
chmod +x /usr/sbin/policy-rc.d
apt-get update -qq
apt-get install -y -qq --no-install-recommends ./tmp/pkgs/*.deb
# The sign-in check sits in the programs' folder, where they read the installation INI.
install -m 0755 /tmp/velmora-signin-check /usr/lib/velmora/
rm /usr/sbin/policy-rc.d
pg_conftool 15 main set port ${VELMORA_PACKAGE_TEST_PORT:-55489}
velmora-server-setup --demo --address 127.0.0.1 --listen 127.0.0.1
# The set-up recorded its first backup for the main window.
test "\$(runuser -u postgres -- psql -p ${VELMORA_PACKAGE_TEST_PORT:-55489} -d velmora -AtX -c 'SELECT count(*) FROM norvam.YEDEKLOG')" -ge 1
install -m 0644 /etc/velmora/workstation/* /etc/velmora/
useradd -m clerk
cp /tmp/demo.pass /home/clerk/demo.pass && chown clerk /home/clerk/demo.pass
# srvsetup writes the aliases and then waits at its first message for a person.
rc=0
su clerk -c 'cd && QT_QPA_PLATFORM=offscreen timeout 10 srvsetup' || rc=\$?
test "\$rc" = 124
su clerk -c 'cd && LD_LIBRARY_PATH=/usr/lib/velmora /usr/lib/velmora/velmora-signin-check admin demo.pass'
# The main program starts and waits for its user (a crash or a missing library ends it).
rc=0
su clerk -c 'cd && QT_QPA_PLATFORM=offscreen timeout 15 Velmora' || rc=\$?
test "\$rc" = 124
pg_ctlcluster 15 main stop
EOF
set +e
chroot "$root" /usr/bin/env -i HOME=/root PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin \
  LANG=C.UTF-8 bash /tmp/test.sh </dev/null >>"$log" 2>&1
rc=$?
set -e
# Whatever the outcome, no server of the root stays running.
chroot "$root" pg_ctlcluster 15 main stop >/dev/null 2>&1 || true
tail -n 5 "$log"
if [ $rc -eq 0 ]; then
  cleanup; trap - EXIT; rm -rf "$work"
  echo "package test: passed in $(( $(date +%s) - started )) s"
else
  echo "package test: FAILED (exit $rc); root and log kept: $work"
fi
exit $rc
