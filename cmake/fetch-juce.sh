#!/usr/bin/env bash
# Fetches the pinned JUCE tree (Debian's source package, which carries the
# VST3 SDK) into the user's cache, using a private apt configuration so the
# system's own apt setup is never touched. Prints the tree's path on stdout.
# A tree that is already there and checks out is reused without any network.
set -euo pipefail

JUCE_PACKAGE_VERSION="8.0.6+ds-2"
JUCE_UPSTREAM_VERSION="8.0.6"
JUCE_SUITE="trixie"
SDK_VERSION_TEXT="VST 3.7.12"

cache="${XDG_CACHE_HOME:-$HOME/.cache}/vesk"
tree="$cache/juce-$JUCE_UPSTREAM_VERSION"

tree_is_good() {
    local header="$1/modules/juce_audio_processors/format_types/VST3_SDK/pluginterfaces/vst/vsttypes.h"
    [[ -f "$1/CMakeLists.txt" && -f "$1/extras/Build/CMake/JUCEUtils.cmake" && -f "$header" ]] \
        && grep -q "\"$SDK_VERSION_TEXT\"" "$header" \
        && grep -q "project(JUCE VERSION $JUCE_UPSTREAM_VERSION" "$1/CMakeLists.txt"
}

if tree_is_good "$tree"; then
    echo "$tree"
    exit 0
fi

echo "fetching JUCE $JUCE_PACKAGE_VERSION (Debian source package of $JUCE_SUITE)" >&2

# The system's own Debian archive: the entry whose codename is the plain release name.
release="$(. /etc/os-release && echo "${VERSION_CODENAME:-}")"
uri="$(apt-get indextargets --format '$(REPO_URI) $(CODENAME)' \
        | awk -v rel="$release" '$2 == rel { print $1; exit }')"
if [[ -z "$uri" ]]; then
    echo "error: cannot find the URI of the system's Debian archive for '$release'" >&2
    exit 1
fi

# The keyring that the system's own sources name for that archive.
keyring="$(grep -rhs '^Signed-By:' /etc/apt/sources.list.d/*.sources 2>/dev/null | awk '{print $2}' | grep 'debian-archive-keyring' | head -n1 || true)"
keyring="${keyring:-/usr/share/keyrings/debian-archive-keyring.gpg}"
if [[ ! -r "$keyring" ]]; then
    echo "error: Debian's archive keyring '$keyring' is not readable" >&2
    exit 1
fi

apt_dir="$cache/apt"
mkdir -p "$apt_dir/lists/partial" "$apt_dir/cache/archives/partial" "$cache/src"
echo "deb-src [signed-by=$keyring] $uri $JUCE_SUITE main" > "$apt_dir/sources.list"
apt_opts=(-o "Dir::Etc::sourcelist=$apt_dir/sources.list"
          -o "Dir::Etc::sourceparts=/nonexistent"
          -o "Dir::State::Lists=$apt_dir/lists"
          -o "Dir::Cache=$apt_dir/cache"
          -o "APT::Sandbox::User=root")
[[ "$(id -u)" -eq 0 ]] || apt_opts=("${apt_opts[@]:0:8}")

apt-get "${apt_opts[@]}" -q update >&2

offered="$(apt-cache "${apt_opts[@]}" showsrc juce 2>/dev/null | awk '/^Version:/ { print $2 }' | sort -u | tr '\n' ' ')"
if ! grep -qw -- "$JUCE_PACKAGE_VERSION" <<< "$offered"; then
    echo "error: the source package juce=$JUCE_PACKAGE_VERSION is no longer offered by $uri $JUCE_SUITE;" >&2
    echo "       offered: ${offered:-nothing}. Point VESK_JUCE_DIR at a JUCE $JUCE_UPSTREAM_VERSION tree instead." >&2
    exit 1
fi

(cd "$cache/src" && apt-get "${apt_opts[@]}" -q source --download-only "juce=$JUCE_PACKAGE_VERSION" >&2)

rm -rf "$tree.partial"
dpkg-source -x "$cache/src/juce_$JUCE_PACKAGE_VERSION.dsc" "$tree.partial" >&2
if ! tree_is_good "$tree.partial"; then
    echo "error: the unpacked tree does not hold JUCE $JUCE_UPSTREAM_VERSION with $SDK_VERSION_TEXT" >&2
    exit 1
fi
rm -rf "$tree"
mv "$tree.partial" "$tree"
echo "$tree"
