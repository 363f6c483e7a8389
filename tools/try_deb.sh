#!/usr/bin/env bash
# Builds Trevalin's .deb, installs it with apt-get as a user would, runs trevalin-cli from /usr/bin and
# removes the package again, checking that nothing of it stays behind. Leaves the .deb in build/package/.
set -euo pipefail
cd "$(dirname "$0")/.."

SUDO=""
[ "$(id -u)" -ne 0 ] && SUDO="sudo"
# Another apt run may hold the lock for a while; wait for it instead of failing.
APT=($SUDO apt-get -o DPkg::Lock::Timeout=600)

bash tools/build.sh
rm -rf build/package
cpack --config build/CPackConfig.cmake -G DEB -B "$PWD/build/package"
debs=(build/package/trevalin_*.deb)
[ ${#debs[@]} -eq 1 ] || { echo "expected one package, found: ${debs[*]}" >&2; exit 1; }
deb=${debs[0]}
echo "== $deb"
dpkg-deb --field "$deb" Package Version Architecture Depends Recommends

if dpkg-query -W -f='${Status}' trevalin 2>/dev/null | grep -q 'install ok installed'; then
  echo "trevalin is already installed; remove it first (apt-get remove trevalin)" >&2
  exit 1
fi
files=$(dpkg-deb --contents "$deb" | awk '$1 !~ /^d/ { print substr($6, 2) }')

remove() { "${APT[@]}" remove --purge -y -qq trevalin >/dev/null; }
trap remove EXIT
echo "== apt-get install ./$deb"
DEBIAN_FRONTEND=noninteractive "${APT[@]}" install -y -qq "./$deb" >/dev/null
dpkg-query -W -f='${Package} ${Version} ${Status}\n' trevalin

echo "== /usr/bin/trevalin-cli --version and --help"
[ "$(command -v trevalin-cli)" = /usr/bin/trevalin-cli ] || { echo "trevalin-cli is not found at /usr/bin" >&2; exit 1; }
/usr/bin/trevalin-cli --version
/usr/bin/trevalin-cli --help
for f in $files; do
  [ -e "$f" ] || { echo "the package's $f is missing after installing" >&2; exit 1; }
done

echo "== apt-get remove --purge trevalin"
trap - EXIT
remove
if dpkg-query -W -f='${Status}' trevalin 2>/dev/null | grep -q 'ok installed'; then
  echo "trevalin is still registered with dpkg after removal" >&2
  exit 1
fi
left=0
for f in $files; do
  if [ -e "$f" ]; then
    echo "left behind after removal: $f" >&2
    left=1
  fi
done
[ "$left" -eq 0 ] || exit 1
echo "installed from $deb, ran /usr/bin/trevalin-cli, removed cleanly"
