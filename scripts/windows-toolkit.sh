#!/usr/bin/env bash
# Builds Qt for Windows (Core, Gui, Widgets and the Windows platform and style plugins) once per
# machine, from Debian's own qt6-base source package, cross-compiled with MinGW-w64. The result
# goes to a cache folder outside the clone, keyed by Qt's version, the options below and the
# compiler, and is reused by every later run: the first run takes about an hour of CPU time
# (Qt 6.8.2: 7 minutes on 15 cores, 33 on 2; 88 MB installed), later runs return at once.
#
#   scripts/windows-toolkit.sh              build if missing, then print the toolkit's folder
#   scripts/windows-toolkit.sh --print      print the folder the toolkit is (or would be) in
#   scripts/windows-toolkit.sh --host-tools print the Qt version of this machine's host tools; its
#                                           status is 0 if they can build the toolkit (Qt 6.8 or later)
#
# Windows players get Qt 6.8 or later (6.8 is a long-term release); on a machine whose Qt is older
# (Debian 12 has 6.4) this script stops, and scripts/windows-build.sh and scripts/windows-test.sh
# run in a Debian 13 root instead.
#
# Nothing comes from anywhere but Debian's archive: the source is fetched with `apt-get source`
# through a private copy of the apt configuration (deb-src enabled there only; the machine's own
# apt sources are left alone). The host tools (moc, rcc, uic) are Debian's, from
# qt6-base-dev-tools, and must be the same Qt version.
#
# The build runs in a temporary folder and the finished install is moved into place in one
# rename, so an interrupted build never looks like a finished one.
set -euo pipefail

# The whole script is one function, read by bash before any of it runs, and the line that calls it
# ends the script too (bash would otherwise read on from where the line ended in the file as it is
# then), so editing this file while a build is under way cannot change what that build does.
main() {

    repo=$(cd "$(dirname "$0")/.." && pwd)
    toolchain="$repo/cmake/mingw-w64-x86_64.cmake"

    qt_source_version=$(dpkg-query -W -f='${source:Version}' qt6-base-dev-tools 2>/dev/null || true)
    if [ -z "$qt_source_version" ]; then
        echo "windows-toolkit: qt6-base-dev-tools is not installed (run scripts/install-deps.sh)" >&2
        [ "${1:-}" != "--host-tools" ] || echo none
        exit 1
    fi
    qt_version=${qt_source_version%%+*}     # 6.8.2+dfsg-9 -> 6.8.2
    oldest=6.8
    fits=0
    dpkg --compare-versions "$qt_version" ge "$oldest" || fits=1
    if [ "${1:-}" = "--host-tools" ]; then
        echo "$qt_version"
        exit "$fits"
    fi
    if [ "$fits" -ne 0 ] && [ "${1:-}" != "--print" ]; then
        echo "windows-toolkit: Qt's host tools here are $qt_version; Qt for Windows is built from $oldest or later" \
            "(scripts/windows-build.sh and scripts/windows-test.sh build in a Debian 13 root on this machine)" >&2
        exit 1
    fi

    # What the game needs and no more. Tablet input is off because Debian's source package leaves out
    # src/3rdparty/wintab; Direct2D stays on because the Windows plugin's DirectWrite font database is
    # only built with it. The image and text libraries are Qt's bundled copies.
    qt_options=(
        -DCMAKE_BUILD_TYPE=Release
        -DQT_UNITY_BUILD=ON  # a batch of sources per compiler run: half the time on 2 cores
        -DBUILD_SHARED_LIBS=ON
        -DQT_BUILD_EXAMPLES=OFF -DQT_BUILD_TESTS=OFF -DQT_BUILD_BENCHMARKS=OFF
        -DFEATURE_gui=ON -DFEATURE_widgets=ON
        -DFEATURE_network=OFF -DFEATURE_sql=OFF -DFEATURE_dbus=OFF -DFEATURE_xml=OFF
        -DFEATURE_testlib=OFF -DFEATURE_concurrent=OFF -DFEATURE_printsupport=OFF
        -DFEATURE_opengl=OFF -DINPUT_opengl=no -DFEATURE_vulkan=OFF
        -DFEATURE_tabletevent=OFF
        -DFEATURE_direct2d=ON
        -DFEATURE_icu=OFF
        -DFEATURE_system_zlib=OFF -DFEATURE_system_png=OFF -DFEATURE_system_jpeg=OFF
        -DFEATURE_system_freetype=OFF -DFEATURE_system_harfbuzz=OFF -DFEATURE_system_pcre2=OFF
    )

    compiler=x86_64-w64-mingw32-g++-posix
    compiler_version=$("$compiler" -dumpfullversion 2>/dev/null || echo missing)

    key=$( {
        echo "$qt_source_version"
        printf '%s\n' "${qt_options[@]}"
        echo "$compiler $compiler_version"
        cat "$toolchain"
    } | sha256sum | cut -c1-12)

    cache_root=${XDG_CACHE_HOME:-$HOME/.cache}/klikolov
    prefix="$cache_root/qt-$qt_version-mingw-$key"

    if [ "${1:-}" = "--print" ]; then
        echo "$prefix"
        exit 0
    fi

    if [ -f "$prefix/lib/cmake/Qt6Widgets/Qt6WidgetsConfig.cmake" ]; then
        echo "$prefix"
        exit 0
    fi

    for tool in "$compiler" dpkg-source apt-get cmake ninja; do
        command -v "$tool" >/dev/null || {
            echo "windows-toolkit: $tool is missing (run scripts/install-deps.sh)" >&2
            exit 1
        }
    done

    mkdir -p "$cache_root"
    # One build at a time per toolkit: a second run waits for the first and then uses its result.
    exec 9>"$prefix.lock"
    if ! flock -n 9; then
        echo "windows-toolkit: another run is building $prefix; waiting for it" >&2
        flock 9
    fi
    if [ -f "$prefix/lib/cmake/Qt6Widgets/Qt6WidgetsConfig.cmake" ]; then
        echo "$prefix"
        exit 0
    fi

    work=$(mktemp -d "$cache_root/build-qt-$qt_version-XXXXXX")
    progress=
    cleanup() {
        [ -z "$progress" ] || kill "$progress" 2>/dev/null || true
        rm -rf "$work"
    }
    trap cleanup EXIT

    started=$(date +%s)
    say() { echo "windows-toolkit [$(( ($(date +%s) - started) / 60 )) min]: $*" >&2; }

    say "building Qt $qt_version for Windows into $prefix"
    say "this happens once per machine and takes about 20 minutes on 2 cores"

    # A private apt configuration with the archive's source lists: the release the machine runs.
    codename=$(. /etc/os-release && echo "${VERSION_CODENAME:-}")
    if [ -z "$codename" ]; then
        echo "windows-toolkit: /etc/os-release names no release (VERSION_CODENAME)" >&2
        exit 1
    fi
    apt_dir="$work/apt"
    mkdir -p "$apt_dir/lists/partial" "$apt_dir/sources.list.d" "$apt_dir/cache/archives/partial"
    printf '%s\n' \
        "deb-src http://deb.debian.org/debian $codename main" \
        "deb-src http://deb.debian.org/debian $codename-updates main" \
        "deb-src http://deb.debian.org/debian-security $codename-security main" \
        >"$apt_dir/sources.list"
    apt_private=(
        -o Dir::Etc::SourceList="$apt_dir/sources.list"
        -o Dir::Etc::SourceParts="$apt_dir/sources.list.d"
        -o Dir::State::Lists="$apt_dir/lists"
        -o Dir::Cache="$apt_dir/cache"
        -o APT::Sandbox::User=root
        -q
    )
    say "fetching the qt6-base $qt_source_version source package from Debian's archive"
    apt-get "${apt_private[@]}" update >"$work/apt.log" 2>&1 || { cat "$work/apt.log" >&2; exit 1; }
    (cd "$work" && apt-get "${apt_private[@]}" source --download-only "qt6-base=$qt_source_version") \
        >>"$work/apt.log" 2>&1 || { cat "$work/apt.log" >&2; exit 1; }
    (cd "$work" && dpkg-source -x ./*.dsc qtbase) >>"$work/apt.log" 2>&1 || { cat "$work/apt.log" >&2; exit 1; }
    # Qt is built as Debian ships it. A change to its source would be a patch applied here, with its
    # reason, and its text would join the cache key above.

    say "configuring"
    nice -n 10 cmake -G Ninja -S "$work/qtbase" -B "$work/build" \
        -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
        -DQT_HOST_PATH=/usr \
        -DQT_HOST_PATH_CMAKE_DIR="/usr/lib/$(dpkg-architecture -qDEB_HOST_MULTIARCH)/cmake" \
        -DCMAKE_INSTALL_PREFIX="$prefix" \
        "${qt_options[@]}" >"$work/configure.log" 2>&1 || { tail -60 "$work/configure.log" >&2; exit 1; }

    say "compiling (about 20 minutes on 2 cores; progress every 5 minutes)"
    # The compiler's output is thousands of lines of Qt's own warnings: it goes to a log, and only
    # its end is shown if the build fails.
    (
        while sleep 300; do
            say "compiling: step $(grep -o '^\[[0-9]*/[0-9]*\]' "$work/build.log" | tail -n 1 | tr -d '[]')"
        done
    ) &
    progress=$!
    if ! nice -n 10 cmake --build "$work/build" --parallel "${KLIKOLOV_TOOLKIT_JOBS:-$(nproc)}" \
        >"$work/build.log" 2>&1; then
        kill "$progress"
        tail -60 "$work/build.log" >&2
        exit 1
    fi
    kill "$progress"

    # Install beside the final folder and rename: the folder exists only when it is complete.
    stage="$work/stage"
    say "installing"
    DESTDIR="$stage" cmake --install "$work/build" >"$work/install.log" 2>&1 \
        || { tail -30 "$work/install.log" >&2; exit 1; }
    rm -rf "$prefix.partial"
    mv "$stage$prefix" "$prefix.partial"
    mv -T "$prefix.partial" "$prefix"
    say "done: $(du -sh "$prefix" | cut -f1) in $prefix"
    echo "$prefix"
}

main "$@"; exit
