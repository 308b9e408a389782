#!/usr/bin/env bash
# Builds the .deb as Debian builds its packages: Debian's build flags with all hardening on,
# the source and build folders mapped out of what the compiler writes, and every time stamp
# SOURCE_DATE_EPOCH (the last commit's time, or the changelog's date outside git), so a build
# of the same source in another folder, at another time or under another umask gives the same
# bytes. Prints the .deb's path as its last line.
#
#   packaging/build-package.sh SOURCE-DIR BUILD-DIR [JOBS]
set -euo pipefail

usage="usage: build-package.sh SOURCE-DIR BUILD-DIR [JOBS]"
source_dir=$(cd "${1:?$usage}" && pwd)
build_dir=${2:?$usage}
jobs=${3:-$(nproc)}
for tool in cmake cpack dpkg-buildflags dpkg-parsechangelog; do
    command -v "$tool" >/dev/null || { echo "FAIL: $tool is missing (run scripts/install-deps package)"; exit 1; }
done
mkdir -p "$build_dir"
build_dir=$(cd "$build_dir" && pwd)

if [[ -z ${SOURCE_DATE_EPOCH:-} ]]; then
    if git -C "$source_dir" rev-parse --is-inside-work-tree >/dev/null 2>&1; then
        SOURCE_DATE_EPOCH=$(git -C "$source_dir" log -1 --format=%ct)
    else
        SOURCE_DATE_EPOCH=$(dpkg-parsechangelog -l "$source_dir/packaging/changelog" -STimestamp)
    fi
fi
export SOURCE_DATE_EPOCH

# dpkg-buildflags maps the folder it runs in; the build folder may lie elsewhere, so both are
# mapped here, the build folder last so that it wins where it lies inside the source.
flag() { (cd "$source_dir" && DEB_BUILD_MAINT_OPTIONS=hardening=+all dpkg-buildflags --get "$1"); }
cxxflags="$(flag CPPFLAGS) $(flag CXXFLAGS) -ffile-prefix-map=$source_dir/= -ffile-prefix-map=$build_dir/="
ldflags=$(flag LDFLAGS)
# Build type None: the flags are Debian's alone, as debhelper builds a CMake package. Only what
# the package holds is configured and built: no test, and Debian's copyright file and changelog,
# whose top entry must name the program's version, in place of LICENSE.
cmake -S "$source_dir" -B "$build_dir" -DCMAKE_BUILD_TYPE=None -DCMAKE_SKIP_INSTALL_ALL_DEPENDENCY=ON \
    -DBUILD_TESTING=OFF -DHINTRO_BENCH=OFF -DHINTRO_DEB=ON \
    "-DCMAKE_CXX_FLAGS=$cxxflags" "-DCMAKE_EXE_LINKER_FLAGS=$ldflags" >"$build_dir/configure.log" 2>&1 ||
    { cat "$build_dir/configure.log"; echo "FAIL: cmake cannot configure $build_dir"; exit 1; }
cmake --build "$build_dir" -j "$jobs" --target hintro hintro-search-provider icon_png compressed_docs debian_docs >"$build_dir/build.log" 2>&1 ||
    { tail -n 40 "$build_dir/build.log"; echo "FAIL: the package build in $build_dir"; exit 1; }
rm -f "$build_dir"/hintro_*.deb
# CPack makes the package's folders, and writes its archive members, with the modes the umask
# gives: under 002 they would be 0775 and 0664. Debian's are 0755 and 0644.
(umask 022 && cd "$build_dir" && cpack -G DEB) >"$build_dir/cpack.log" 2>&1 ||
    { cat "$build_dir/cpack.log"; echo "FAIL: cpack in $build_dir"; exit 1; }
ls "$build_dir"/hintro_*.deb
