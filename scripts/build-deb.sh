#!/usr/bin/env bash
# Builds the Debian package build-deb/vornakester_<version>_amd64.deb with
# Debian's hardening flags. Install it with
#   sudo apt install ./build-deb/vornakester_*.deb
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/scripts/setup-debian.sh" play deb
dir="$top/build-deb"
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
# Lintian's override of its own AppStream check (doc/lintian-overrides), only
# where lintian has that check (Debian 13): Debian 12's refuses an override
# of a tag it does not know.
overrides=OFF
lintian-explain-tags appstream-metadata-validation-failed >/dev/null 2>&1 && overrides=ON
cmake -S "$top" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=None -DVORNAKESTER_TESTS=OFF \
  -DCMAKE_INSTALL_PREFIX=/usr \
  -DVORNAKESTER_LINTIAN_OVERRIDES=$overrides \
  -DCMAKE_CXX_FLAGS="$(dpkg-buildflags --get CPPFLAGS) $(dpkg-buildflags --get CXXFLAGS)" \
  -DCMAKE_EXE_LINKER_FLAGS="$(dpkg-buildflags --get LDFLAGS)" \
  -DCMAKE_MODULE_LINKER_FLAGS="$(dpkg-buildflags --get LDFLAGS)" >/dev/null
desktop-file-validate "$top/doc/org.vornakester.Vornakester.desktop"
"$top/scripts/validate-metainfo" "$top/doc/org.vornakester.Vornakester.metainfo.xml" >/dev/null
cmake --build "$dir"
# The compilers' version notes (.comment) are of no use in a package; cpack
# strips the symbols. The front ends' modules are the binary's too.
for file in "$dir/vornakester" "$dir"/vornakester-*.so; do
  objcopy --remove-section=.comment "$file"
done
rm -f "$dir"/vornakester_*.deb
cpack --config "$dir/CPackConfig.cmake" -B "$dir" -G DEB >/dev/null
deb=$(ls "$dir"/vornakester_*.deb)
# Debian's checks of the package: a warning or an error fails the build.
lintian --fail-on error,warning --display-info "$deb"
echo "$deb"
