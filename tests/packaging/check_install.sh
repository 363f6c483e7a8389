#!/usr/bin/env bash
# Installs the build into a scratch DESTDIR under an unusual prefix and checks the result: the exact
# file layout, icon sizes, the desktop entry and AppStream metadata (validated and consistent with each
# other and with the version), the man pages, and the installed trevalin-cli run from there.
# Usage: check_install.sh BUILD_DIR VERSION APP_ID RELEASE_DATE ICON_SIZE...
set -euo pipefail

build=$1 version=$2 app_id=$3 release_date=$4
shift 4
icon_sizes=("$@")
prefix=/opt/kestrun-trevalin

failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
dest=$scratch/dest
root=$dest$prefix

DESTDIR=$dest cmake --install "$build" --prefix "$prefix" >"$scratch/install.log"

# Everything, and nothing else, lands under the prefix inside DESTDIR.
expected=(
  "bin/trevalin"
  "bin/trevalin-cli"
  "share/applications/$app_id.desktop"
  "share/metainfo/$app_id.metainfo.xml"
  "share/icons/hicolor/scalable/apps/$app_id.svg"
  "share/man/man1/trevalin.1.gz"
  "share/man/man1/trevalin-cli.1.gz"
  "share/doc/trevalin/copyright"
  "share/doc/trevalin/changelog.gz"
  "share/trevalin/pipewire/trevalin-voice.conf"
  "lib/lv2/trevalin.lv2/manifest.ttl"
  "lib/lv2/trevalin.lv2/trevalin.ttl"
  "lib/lv2/trevalin.lv2/trevalin.so"
)
for size in "${icon_sizes[@]}"; do
  expected+=("share/icons/hicolor/${size}x${size}/apps/$app_id.png")
done
printf '%s\n' "${expected[@]/#/$prefix/}" | sort >"$scratch/expected"
(cd "$dest" && find . -type f -printf '/%P\n' | sort) >"$scratch/found"
if ! diff -u "$scratch/expected" "$scratch/found"; then
  fail "installed files differ from the expected layout (- expected, + found)"
fi

for program in trevalin trevalin-cli; do
  binary=$root/bin/$program
  [ -x "$binary" ] || { fail "$program is not executable"; continue; }
  # The installed programs must not lean on the build tree or miss a library.
  if readelf -d "$binary" | grep -E 'RPATH|RUNPATH' | grep -qF "$build"; then
    fail "$program keeps a run path into the build folder"
  fi
  if ldd "$binary" | grep -q 'not found'; then
    fail "$program needs a library that is not found: $(ldd "$binary" | grep 'not found' | tr -s ' \t\n' ' ')"
  fi
done

# The installed LV2 bundle, found where LV2_PATH points, with its seven plugins and no library missing.
plugin=$root/lib/lv2/trevalin.lv2/trevalin.so
if [ -f "$plugin" ]; then
  ldd "$plugin" | grep -q 'not found' && fail "the LV2 plugin needs a library that is not found"
  listed=$(LV2_PATH=$root/lib/lv2 lv2ls 2>&1 | grep -c '^urn:kestrun:trevalin:' || true)
  [ "$listed" = 7 ] || fail "lv2ls lists $listed Trevalin plugins in the installed bundle, not 7"
fi

# PNG width and height are the big-endian 32-bit words at bytes 16 and 20 of the file.
png_word() { od -An -tu1 -j "$2" -N4 "$1" | awk '{ print (($1 * 256 + $2) * 256 + $3) * 256 + $4 }'; }
for size in "${icon_sizes[@]}"; do
  png=$root/share/icons/hicolor/${size}x${size}/apps/$app_id.png
  [ -f "$png" ] || continue
  signature=$(od -An -tx1 -N8 "$png" | tr -d ' \n')
  [ "$signature" = 89504e470d0a1a0a ] || fail "${size}x${size} icon is not a PNG"
  width=$(png_word "$png" 16) height=$(png_word "$png" 20)
  [ "$width $height" = "$size $size" ] || fail "${size}x${size} icon is ${width}x${height}"
done

desktop=$root/share/applications/$app_id.desktop
if ! desktop-file-validate "$desktop" >"$scratch/desktop.log" 2>&1; then
  fail "desktop-file-validate refuses the menu entry: $(cat "$scratch/desktop.log")"
fi
# A key of the entry's main group, without locale.
desktop_key() { sed -n "s/^$1=//p" "$desktop"; }
[ "$(desktop_key Name)" = Trevalin ] || fail "menu entry Name is '$(desktop_key Name)'"
[ "$(desktop_key Categories)" = "AudioVideo;Audio;" ] || fail "menu entry Categories is '$(desktop_key Categories)'"
[ "$(desktop_key Icon)" = "$app_id" ] || fail "menu entry Icon is '$(desktop_key Icon)', not the installed icon's name"
[ -x "$root/bin/$(desktop_key Exec)" ] || fail "menu entry Exec '$(desktop_key Exec)' is not an installed program"
grep -q '^Comment=.' "$desktop" || fail "menu entry has no English Comment"
grep -q '^Comment\[pt\]=.' "$desktop" || fail "menu entry has no Portuguese Comment"

metainfo=$root/share/metainfo/$app_id.metainfo.xml
if ! appstreamcli validate --no-net "$metainfo" >"$scratch/metainfo.log" 2>&1; then
  fail "appstreamcli refuses the metadata: $(cat "$scratch/metainfo.log")"
fi
for wanted in "<id>$app_id</id>" "<launchable type=\"desktop-id\">$app_id.desktop</launchable>" \
  "<release version=\"$version\" date=\"$release_date\"/>" "<content_rating type=\"oars-1.1\"/>" "<summary>"; do
  grep -qF "$wanted" "$metainfo" || fail "metadata lacks $wanted"
done

# The installed command-line program, run from the install tree with a fresh home.
cli=$root/bin/trevalin-cli
cd "$scratch"
if ! version_out=$(HOME=$scratch "$cli" --version 2>&1); then
  fail "trevalin-cli --version failed: $version_out"
fi
[ "$version_out" = "trevalin-cli $version" ] || fail "trevalin-cli --version printed '$version_out'"
if ! help_out=$(HOME=$scratch "$cli" --help 2>&1); then
  fail "trevalin-cli --help failed: $help_out"
fi
[[ $help_out == "Usage: trevalin-cli "* ]] || fail "trevalin-cli --help printed: $help_out"

# The man pages describe this version; trevalin-cli's every option the installed program lists.
for program in trevalin trevalin-cli; do
  page=$root/share/man/man1/$program.1.gz
  [ -f "$page" ] || continue
  zcat "$page" | grep -q "^\.TH ${program^^} \"1\" .*\"$program $version\"" || fail "$program.1 header lacks section 1 and version $version"
done
man_page=$root/share/man/man1/trevalin-cli.1.gz
if [ -f "$man_page" ]; then
  zcat "$man_page" | grep -q '^\.SH EXAMPLES' || fail "man page has no EXAMPLES section"
  plain_man=$(zcat "$man_page" | sed 's/\\-/-/g')
  options=$(grep -oE '^ +--[a-z-]+' <<<"$help_out" | tr -d ' ')
  [ -n "$options" ] || fail "no options found in trevalin-cli --help"
  for option in $options; do
    grep -qF -- "$option" <<<"$plain_man" || fail "man page does not mention $option"
    # Each option opens an entry of its own, its text below it: the option and its value alone.
    awk -v o="\\\\fB$option\\\\fR" 'index($0, o) == 1 && split(substr($0, length(o) + 1), w, " ") <= 1 {
      found = 1 } END { exit !found }' <<<"$plain_man" || fail "man page runs $option into its text"
  done
  # The effects under --effect keep a line each.
  effects=$(grep -cE '^[0-9]+ "' <<<"$plain_man")
  broken=$(grep -B1 -E '^[0-9]+ "' <<<"$plain_man" | grep -c '^\.br$')
  [ "$effects" -gt 0 ] && [ "$effects" = "$broken" ] || fail "man page runs the effect list together"
fi

if [ "$failures" -ne 0 ]; then
  echo "$failures install check(s) failed" >&2
  exit 1
fi
echo "install into $dest$prefix: layout, menu entry, metadata, icons, man page and trevalin-cli all fine"
