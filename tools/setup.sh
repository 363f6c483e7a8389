#!/usr/bin/env bash
# Installs the Debian packages Trevalin needs to build and run, with --tests also those only the tests
# need; quiet when all are present.
set -euo pipefail

PACKAGES=(
  build-essential cmake pkg-config ccache ninja-build libgtest-dev
  qtbase5-dev qttools5-dev qttools5-dev-tools qt5-style-plugins
  libqwt-qt5-dev librtaudio-dev libsoxr-dev libpipewire-0.3-dev
  libsndfile1-dev libavformat-dev libavcodec-dev libavutil-dev
  lv2-dev
  jackd2 libjack-jackd2-dev
  libbenchmark-dev
  libqt5svg5-dev help2man desktop-file-utils appstream
  espeak-ng sox
  clang libclang-rt-14-dev
  xvfb xauth
  fonts-liberation2 qttranslations5-l10n
)
# The effects cross-built for 64-bit ARM, and other processors emulated by qemu; a PipeWire desktop
# session (its JACK and ALSA sides, a PulseAudio player) for the tests that run on one; the LV2
# plugins in lilv's and jalv's hosts, lv2_validate's checker, and lintian for the .deb; strace to
# hold the command-line program inside a system call, and attr to give a file extended attributes.
if [ "${1:-}" = "--tests" ]; then
  PACKAGES+=(g++-aarch64-linux-gnu qemu-user)
  PACKAGES+=(pipewire pipewire-bin wireplumber pipewire-pulse pipewire-jack pipewire-alsa pulseaudio-utils dbus)
  PACKAGES+=(liblilv-dev lilv-utils jalv sordi lintian)
  # The window read and driven through the accessibility bus, as screen readers do.
  PACKAGES+=(at-spi2-core python3-pyatspi)
  PACKAGES+=(strace attr)
  # Recordings in the formats users keep, made by other programs: M4A/AAC, WebM, MP3, FLAC.
  PACKAGES+=(ffmpeg libsox-fmt-all flac)
fi

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

SUDO=""
[ "$(id -u)" -ne 0 ] && SUDO="sudo"
echo "Installing: ${missing[*]}" >&2
export DEBIAN_FRONTEND=noninteractive
# jackd2 asks about realtime priority at install time; answer it up front.
echo "jackd2 jackd/tweak_rt_limits boolean false" | $SUDO debconf-set-selections
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
