#!/usr/bin/env bash
# Builds tarnquil for 64-bit Windows on Debian 12 and tests it under Wine.
#
#   scripts/windows.sh [deps|build|test|package|all]   (default: all)
#
# deps     installs the cross compiler, Wine and NSIS, and cross-builds the static libraries
#          (wxMSW, GoogleTest, expat, zlib, libzip, LibTIFF) from Debian's own source packages
#          into a cache outside the repository, keyed by version and options, so later runs
#          skip them
# build    cross-builds both programs and the tests into build/windows
# test     runs the tests under Wine (the windows' scale tests again at 125 % and 150 %) and
#          compares the converter's files with the native ones (from a native build without the
#          dialog, which is also installed and checked here)
# package  packs build/windows/tarnquil-<version>-win64.zip and tarnquil-<version>-setup.exe,
#          then installs the setup silently under Wine and runs the installed converter, and
#          once more through its pages (the last one starts the dialog and shows the readme)
# all      every step above, in order
#
# TARNQUIL_WINDOWS_GUI=OFF leaves the dialog, and with it the wxMSW build, out.
set -euo pipefail
shopt -s inherit_errexit
cd "$(dirname "$0")/.."
root="$PWD"
source scripts/stages.sh
stage="${1:-all}"

triple=x86_64-w64-mingw32
jobs="$(nproc)"
cache="${XDG_CACHE_HOME:-$HOME/.cache}/tarnquil/windows"
gui="${TARNQUIL_WINDOWS_GUI:-ON}"
build="$root/build/windows"
# CI builds treat warnings as errors, as scripts/test.sh does.
werror=OFF
if [ -n "${CI:-}" ]; then werror=ON; fi
launcher=()
command -v ccache > /dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)

as_root() {
    if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi
}

# Installs the Debian packages the cross build, Wine and packaging need, when any is missing,
# and the Japanese locale the tests run Wine in.
install_packages() {
    local packages=(cmake make dpkg-dev mingw-w64 g++-mingw-w64-x86-64-posix
                    gcc-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64 g++ wine wine64 nsis python3
                    xvfb xauth xdotool imagemagick fonts-ipafont-gothic locales)
    local missing=() p
    for p in "${packages[@]}"; do
        dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
    done
    if [ ${#missing[@]} -gt 0 ]; then
        echo "installing: ${missing[*]}"
        as_root apt-get -o DPkg::Lock::Timeout=600 update -q
        DEBIAN_FRONTEND=noninteractive as_root apt-get -o DPkg::Lock::Timeout=600 install -y -q "${missing[@]}"
    fi
    if ! has_japanese_locale; then
        as_root sed -i 's/^# *\(ja_JP.UTF-8 UTF-8\)/\1/' /etc/locale.gen
        as_root locale-gen > /dev/null
    fi
}

has_japanese_locale() {
    locale -a 2>/dev/null | grep -qi '^ja_JP.utf8$'
}

# Source packages come from the same archives as the installed binaries: every enabled
# "deb" entry for this release gets a "deb-src" twin, unless the machine already has one.
enable_source_packages() {
    if apt-cache showsrc wxwidgets3.2 2>/dev/null | grep -q '^Package:'; then
        return
    fi
    local codename list
    codename="$(. /etc/os-release && echo "$VERSION_CODENAME")"
    list="$(mktemp)"
    if compgen -G '/etc/apt/sources.list.d/*.sources' > /dev/null; then
        awk -v c="$codename" 'BEGIN { RS = ""; ORS = "\n\n" }
            /(^|\n)Types:[^\n]*deb/ && $0 ~ ("(^|\n)Suites:[^\n]*[ \t]" c "([ \t-]|\n|$)") {
                sub(/Types:[^\n]*/, "Types: deb-src"); print }' \
            /etc/apt/sources.list.d/*.sources > "$list.sources"
        [ -s "$list.sources" ] && as_root install -m 644 "$list.sources" /etc/apt/sources.list.d/tarnquil-src.sources
    fi
    if [ -f /etc/apt/sources.list ]; then
        awk -v c="$codename" '$1 == "deb" && $0 ~ ("[ \t]" c "([ \t-]|$)") { $1 = "deb-src"; print }' \
            /etc/apt/sources.list > "$list.list"
        [ -s "$list.list" ] && as_root install -m 644 "$list.list" /etc/apt/sources.list.d/tarnquil-src.list
    fi
    rm -f "$list" "$list.sources" "$list.list"
    as_root apt-get -o DPkg::Lock::Timeout=600 update -q
}

# Prints the version of Debian source package $1 that apt would fetch.
source_version() {
    apt-cache showsrc "$1" | awk '/^Version:/ { print $2; exit }'
}

# The version without its epoch, for folder names.
plain_version() {
    source_version "$1" | sed 's/^[0-9]*://'
}

# Fetches and unpacks source package $1 into $cache/src and prints its folder.
fetch_source() {
    local name="$1" version dir
    version="$(source_version "$name")"
    dir="$cache/src/$name-$(plain_version "$name")"
    if [ ! -f "$dir/.unpacked" ]; then
        rm -rf "$dir"
        mkdir -p "$dir"
        (cd "$dir" && apt-get source -q --download-only "$name=$version" > /dev/null 2>&1 &&
            dpkg-source -x --no-check ./*.dsc tree > /dev/null)
        touch "$dir/.unpacked"
    fi
    echo "$dir/tree"
}

# The cache key of a library: its source version and a digest of the options, the compiler's
# version and the toolchain file, so that changing any of them builds it afresh.
cache_key() {
    local name="$1" version="$2" options="$3"
    local digest
    digest="$( { echo "$options"; $triple-g++-posix --version | head -1
                 cat "$root/cmake/mingw-w64-x86_64.cmake"; } | sha256sum | cut -c1-12)"
    echo "$cache/$name-$version-$digest"
}

# Cross-builds the CMake project in folder $2 of source package $1 with the options $3..
# into the cache (unless already there) and prints the install prefix.
build_cmake_package() {
    local name="$1" folder="$2"
    shift 2
    local version prefix src
    version="$(plain_version "$name")"
    prefix="$(cache_key "$name" "$version" "$*")"
    if [ ! -f "$prefix/.done" ]; then
        src="$(fetch_source "$name")"
        echo "building $name $version for Windows" >&2
        rm -rf "$prefix" "$prefix.build"
        cmake -S "$src/$folder" -B "$prefix.build" -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64-x86_64.cmake" \
            -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" -DBUILD_SHARED_LIBS=OFF \
            -DCMAKE_PREFIX_PATH="${deps_path:-}" "$@" > "$prefix.log" 2>&1
        cmake --build "$prefix.build" -j "$jobs" >> "$prefix.log" 2>&1
        cmake --install "$prefix.build" >> "$prefix.log" 2>&1
        rm -rf "$prefix.build"
        touch "$prefix/.done"
    fi
    echo "$prefix"
}

# zlib: static only, with its own configure script (Debian's source has no win32 makefile).
build_zlib() {
    local version prefix src options="--static"
    version="$(plain_version zlib)"
    prefix="$(cache_key zlib "$version" "$options")"
    if [ ! -f "$prefix/.done" ]; then
        src="$(fetch_source zlib)"
        echo "building zlib $version for Windows" >&2
        rm -rf "$prefix" "$prefix.build"
        cp -a "$src" "$prefix.build"
        (cd "$prefix.build" &&
            CHOST=$triple CC=$triple-gcc-posix AR=$triple-gcc-ar-posix RANLIB=$triple-gcc-ranlib-posix \
                ./configure $options --prefix="$prefix" > "$prefix.log" 2>&1 &&
            make -j "$jobs" libz.a >> "$prefix.log" 2>&1 && make install >> "$prefix.log" 2>&1)
        rm -rf "$prefix.build"
        touch "$prefix/.done"
    fi
    echo "$prefix"
}

# wxMSW: static, Unicode, with only what the dialog uses (base, core, xml, html, xrc, and the
# OpenGL canvas of the preview window), on the zlib and expat built above (Debian's source
# leaves out wx's bundled copies).
build_wxmsw() {
    local version prefix src
    local options=(--with-msw --disable-shared --enable-unicode --disable-debug_flag
                   --with-zlib=sys --with-expat=sys --without-libpng --without-libjpeg
                   --without-libtiff --without-regex --with-opengl --without-liblzma
                   --disable-webview --disable-mediactrl --disable-propgrid --disable-ribbon
                   --disable-richtext --disable-stc --disable-aui --disable-debugreport
                   --disable-sockets --disable-svg --disable-sound --disable-joystick
                   --disable-compat30 --disable-tests)
    version="$(plain_version wxwidgets3.2)"
    prefix="$(cache_key wxmsw "$version" "${options[*]} $zlib_prefix $expat_prefix")"
    if [ ! -f "$prefix/.done" ]; then
        src="$(fetch_source wxwidgets3.2)"
        echo "building wxMSW $version (static) for Windows: about 20 minutes on two cores" >&2
        rm -rf "$prefix" "$prefix.build"
        mkdir -p "$prefix.build"
        (cd "$prefix.build" &&
            "$src/configure" --host=$triple --build="$(gcc -dumpmachine)" --prefix="$prefix" \
                CC=$triple-gcc-posix CXX=$triple-g++-posix AR=$triple-gcc-ar-posix \
                RANLIB=$triple-gcc-ranlib-posix WINDRES=$triple-windres \
                CPPFLAGS="-I$zlib_prefix/include -I$expat_prefix/include -DXML_STATIC" \
                LDFLAGS="-L$zlib_prefix/lib -L$expat_prefix/lib" \
                "${options[@]}" > "$prefix.log" 2>&1 &&
            make -j "$jobs" >> "$prefix.log" 2>&1 &&
            make install >> "$prefix.log" 2>&1)
        rm -rf "$prefix.build"
        touch "$prefix/.done"
    fi
    echo "$prefix"
}

# Every library, each from its cache when it is there.
build_dependencies() {
    zlib_prefix="$(build_zlib)"
    # Debian's security fixes test "XML_DTD == 1", as its autotools build defines it; expat's
    # CMake configuration defines the macro empty. Give it the value there too.
    sed -i 's/^#cmakedefine XML_DTD$/#cmakedefine XML_DTD @XML_DTD@/' \
        "$(fetch_source expat)/expat/expat_config.h.cmake"
    expat_prefix="$(build_cmake_package expat expat -DEXPAT_SHARED_LIBS=OFF -DEXPAT_BUILD_TOOLS=OFF \
        -DEXPAT_BUILD_EXAMPLES=OFF -DEXPAT_BUILD_TESTS=OFF -DEXPAT_BUILD_DOCS=OFF)"
    deps_path="$zlib_prefix"
    libzip_prefix="$(build_cmake_package libzip . -DENABLE_BZIP2=OFF -DENABLE_LZMA=OFF \
        -DENABLE_ZSTD=OFF -DENABLE_OPENSSL=OFF -DENABLE_GNUTLS=OFF -DENABLE_MBEDTLS=OFF \
        -DENABLE_COMMONCRYPTO=OFF -DBUILD_TOOLS=OFF -DBUILD_REGRESS=OFF -DBUILD_EXAMPLES=OFF \
        -DBUILD_DOC=OFF)"
    # LibTIFF with the codecs zlib gives (DEFLATE) and its own (LZW, PackBits), no tools.
    tiff_prefix="$(build_cmake_package tiff . -Dtiff-tools=OFF -Dtiff-tests=OFF \
        -Dtiff-contrib=OFF -Dtiff-docs=OFF -Dcxx=OFF -Djpeg=OFF -Dold-jpeg=OFF -Djbig=OFF \
        -Dlerc=OFF -Dlzma=OFF -Dzstd=OFF -Dwebp=OFF -Dlibdeflate=OFF -Dpixarlog=OFF -Dzlib=ON)"
    deps_path=""
    gtest_prefix="$(build_cmake_package googletest . -DBUILD_GMOCK=ON -DINSTALL_GTEST=ON)"
    wx_prefix=""
    [ "$gui" = OFF ] || wx_prefix="$(build_wxmsw)"
}

# Cross-builds both programs and the tests into $build/cross. expat and libzip are static
# libraries here: their headers must not ask for DLL imports, and libzip needs zlib and the
# system's cryptography library after it on the link line.
build_programs() {
    cmake -S "$root" -B "$build/cross" -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64-x86_64.cmake" \
        -DCMAKE_BUILD_TYPE=Release "${launcher[@]}" -DTARNQUIL_GUI="$gui" \
        -DCMAKE_CXX_FLAGS="-DXML_STATIC -DZIP_STATIC" \
        -DCMAKE_CXX_STANDARD_LIBRARIES="-L$zlib_prefix/lib -lz -lbcrypt -ladvapi32" \
        -DCMAKE_PREFIX_PATH="$zlib_prefix;$expat_prefix;$libzip_prefix;$tiff_prefix;$gtest_prefix;$wx_prefix" \
        -DwxWidgets_CONFIG_EXECUTABLE="$wx_prefix/bin/wx-config" > /dev/null
    # The tests are listed through Wine as they are built; Wine wants a display for that.
    xvfb-run -a -s "-screen 0 1280x1024x24 -noreset" cmake --build "$build/cross" -j "$jobs"
}

# A Wine prefix of our own, with a server that stays up between the many short runs (each
# test program starts Wine again). Japanese locale, so the dialog runs as its users see it.
start_wine() {
    export WINEPREFIX="$build/wine" WINEARCH=win64 WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
    has_japanese_locale || { echo "no ja_JP.UTF-8 locale: run $0 deps first" >&2; return 1; }
    export LANG=ja_JP.UTF-8 LC_ALL=ja_JP.UTF-8
    mkdir -p "$WINEPREFIX"
    # Wine updates a prefix on the first start in another locale, which would take longer than
    # the test listing allows; do it once here.
    if [ "$(cat "$WINEPREFIX/.tarnquil-locale" 2> /dev/null)" != "$LANG" ]; then
        wineserver -k 2> /dev/null || true
        wineboot -u > /dev/null 2>&1
        wineserver -w
        echo "$LANG" > "$WINEPREFIX/.tarnquil-locale"
    fi
    # The tests run at 100 % (96 DPI) but for the display-scale pass, which sets its own and
    # sets this one back; a pass stopped half-way could have left another.
    if [ "$(wine reg query 'HKCU\Control Panel\Desktop' /v LogPixels 2> /dev/null |
            tr -d '\r' | sed -n 's/.*REG_DWORD[[:space:]]*//p')" != 0x60 ]; then
        wine reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d 96 /f > /dev/null 2>&1
        wineserver -k 2> /dev/null || true
        wineserver -w
    fi
    wineserver -p 2> /dev/null || true  # one may be running already
    # The first program of a server starts Wine's own background processes, which keep the
    # standard handles they inherit: started from a test listing, they would hold its output
    # pipe open and the listing would wait for it until its time runs out. Start them here,
    # on nothing.
    wine cmd.exe /c exit 0 < /dev/null > /dev/null 2>&1 || true
}

stop_wine() {
    wineserver -k 2> /dev/null || true
}

# Every cross-built test under Wine; the dialog's tests in a virtual X server. Wine now and
# then fails to start a program at all (it ends at once, having printed nothing); a test that
# fails is run a second time, and fails only if it fails again.
run_tests() {
    xvfb-run -a -s "-screen 0 1280x1024x24 -noreset" \
        ctest --test-dir "$build/cross" --output-on-failure -j "$jobs" --repeat until-pass:2
}

# The windows at 125 % and 150 %: the prefix's DPI set as Wine's own settings set it, which
# takes with the next start of Wine, the display-scale tests (WindowsDpiTest.cpp) run once at
# each, then 100 % set back. A run that fails is tried once more, as the test run does.
run_scaled_tests() {
    local dpi status=0
    for dpi in 120 144 96; do
        wineserver -k 2> /dev/null || true
        wineserver -w
        wine reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d "$dpi" /f > /dev/null 2>&1
        [ "$dpi" = 96 ] && break
        echo "the windows at $((dpi * 100 / 96)) %"
        scaled_ui_tests "$dpi" || scaled_ui_tests "$dpi" || status=1
    done
    wineserver -k 2> /dev/null || true
    wineserver -w
    return "$status"
}

scaled_ui_tests() {
    (cd "$build/cross/tests/ui" && TARNQUIL_TEST_DPI="$1" \
        xvfb-run -a -s "-screen 0 1280x1024x24 -noreset" wine ./ui_tests.exe --gtest_filter='HighDpi*' \
        --gtest_brief=1)
}

# The native converter, to compare the Windows one with, from a build without the dialog. That
# build is installed and its programs run here too: a build without the dialog must still
# install the command-line programs, and this is the one native build CI makes without it.
# Its compiler options are scripts/test.sh's Release ones, so that ccache, when it is there,
# hands it that build's objects.
build_native_converter() {
    cmake -S "$root" -B "$build/native" -DCMAKE_BUILD_TYPE=Release -DTARNQUIL_GUI=OFF \
        -DTARNQUIL_TESTS=OFF -DTARNQUIL_BENCH=OFF -DTARNQUIL_FUZZ=OFF -DTARNQUIL_SANITIZE= \
        -DTARNQUIL_WERROR="$werror" "${launcher[@]}" > /dev/null
    cmake --build "$build/native" -j "$jobs" --target tarnquil-convert tarnquil-genmesh
    cmake -DBUILD="$build/native" -DPREFIX="$build/native-install" -DGUI=OFF \
        -DVERSION="$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/native/CMakeCache.txt")" \
        -P "$root/tests/InstallCheck.cmake"
}

# Runs a command in a locale whose ANSI code page has no Japanese, so that only the programs'
# UTF-8 code page makes the Japanese names work.
in_western_locale() {
    LANG=C.UTF-8 LC_ALL=C.UTF-8 "$@"
}

# The Windows converter writes the very bytes of the native one, for several option sets, a
# Japanese file name and a backslash path, and replacing the files it wrote before.
compare_converters() {
    local windows_convert="$1" native="$build/native/cli/tarnquil-convert" work="$build/compare"
    local option_sets=(
        ""
        "--size 200x150 --normals --texcoords --texture C:\\maps\\地図.bmp"
        "--intensity 0 --exaggeration 2.5 --no-sea --texcoords --hypsometric"
        "--azimuth 45 --altitude 60 --size 10x10 --texture ab.bmp --texcoords"
        "--size 1000x1000 --exaggeration 0.3 --normals"
        "--format glb --size 120x90 --normals --texcoords --exaggeration 1.5"
        "--format glb --azimuth 45 --altitude 60 --hypsometric --texcoords --no-sea"
        "--format stl --size 64x48 --print-size 120 --base 3"
        "--format 3mf --size 64x48 --no-sea --tiles 2x1 --colors"
        "--format html"
        "--format html --max-error 1 --colors"
    )
    rm -rf "$work"
    mkdir -p "$work/native" "$work/windows/出力"
    cp "$root/examples/sample.mem" "$work/標高 サンプル.mem"
    local k options
    for k in "${!option_sets[@]}"; do
        options="${option_sets[$k]}"
        # shellcheck disable=SC2086  # the option sets are split into words on purpose
        local extension=wrl
        case "$options" in
            *"--format glb"*) extension=glb ;;
            *"--format stl"*) extension=stl ;;
            *"--format 3mf"*) extension=3mf ;;
            *"--format html"*) extension=html ;;
        esac
        "$native" $options -o "$work/native/$k.$extension" "$work/標高 サンプル.mem" 2> /dev/null
        for pass in first again; do  # again: the earlier file is replaced
            (cd "$work" && in_western_locale wine "$windows_convert" $options \
                -o "windows\\出力\\$k.$extension" "標高 サンプル.mem") ||
                { echo "option set $k ($pass): the Windows converter failed" >&2; return 1; }
            cmp "$work/native/$k.$extension" "$work/windows/出力/$k.$extension" ||
                { echo "option set $k ($pass): the Windows converter wrote other bytes" >&2; return 1; }
        done
    done
    # The default output beside its input, through a backslash path with a dot in a folder name.
    mkdir -p "$work/地図.v1"
    cp "$root/examples/sample.mem" "$work/地図.v1/sheet"
    (cd "$work" && in_western_locale wine "$windows_convert" "地図.v1\\sheet") ||
        { echo "the Windows converter failed on a backslash path" >&2; return 1; }
    cmp "$work/native/0.wrl" "$work/地図.v1/sheet.wrl" ||
        { echo "the default output beside a backslash path differs" >&2; return 1; }
    # A 基盤地図情報 DEM document, read through expat as the Windows build links it.
    local dem="$root/tests/gsi/data/FG-GML-5238-74-00-DEM5A-head.xml"
    "$native" --normals -o "$work/native/dem.wrl" "$dem" 2> /dev/null
    cp "$dem" "$work/基盤地図.xml"
    (cd "$work" && in_western_locale wine "$windows_convert" --normals -o "windows\\dem.wrl" \
        "基盤地図.xml") || { echo "the Windows converter failed on a DEM document" >&2; return 1; }
    cmp "$work/native/dem.wrl" "$work/windows/dem.wrl" ||
        { echo "the Windows converter read the DEM document otherwise" >&2; return 1; }
    # GeoTIFF out and in: each converter reads the other's file as the grid its own gives (the
    # packed bytes may differ: the native libtiff deflates through libdeflate, this one zlib).
    local river="$root/tests/gsi/data/FG-GML-5238-74-00-DEM5A-river.zip"
    cp "$river" "$work/river.zip"
    "$native" -o "$work/native/river.tif" "$river" 2> /dev/null
    (cd "$work" && in_western_locale wine "$windows_convert" -o "windows\\river.tif" "river.zip") ||
        { echo "the Windows converter failed to write a GeoTIFF" >&2; return 1; }
    "$native" --normals -o "$work/native/river.wrl" "$work/native/river.tif" 2> /dev/null
    "$native" --normals -o "$work/native/river-w.wrl" "$work/windows/river.tif" 2> /dev/null
    (cd "$work" && in_western_locale wine "$windows_convert" --normals -o "windows\\river.wrl" \
        "native\\river.tif") || { echo "the Windows converter failed on a GeoTIFF" >&2; return 1; }
    cmp "$work/native/river.wrl" "$work/native/river-w.wrl" ||
        { echo "the Windows converter's GeoTIFF reads as another grid" >&2; return 1; }
    cmp "$work/native/river.wrl" "$work/windows/river.wrl" ||
        { echo "the Windows converter read the GeoTIFF otherwise" >&2; return 1; }
    # Wildcards as cmd.exe hands them over, unexpanded: every match is converted.
    mkdir -p "$work/wild"
    cp "$root/examples/sample.mem" "$work/wild/北.mem"
    cp "$root/examples/sample.mem" "$work/wild/南.MEM"
    cp "$root/examples/sample.mem" "$work/wild/notes.txt"
    (cd "$work" && in_western_locale wine "$windows_convert" 'wild\*.mem') 2> "$work/wild.log" ||
        { echo "the Windows converter failed on wild\\*.mem" >&2; cat "$work/wild.log" >&2; return 1; }
    cmp "$work/native/0.wrl" "$work/wild/北.wrl" && cmp "$work/native/0.wrl" "$work/wild/南.wrl" &&
        [ ! -e "$work/wild/notes.wrl" ] ||
        { echo "wild\\*.mem did not convert exactly the two mesh files" >&2; return 1; }
    # Messages to a file or a pipe are UTF-8, Japanese names included.
    (cd "$work" && wine "$windows_convert" "無い.mem") 2> "$work/missing.log" && return 1
    grep -q "^tarnquil-convert: 無い.mem: cannot open" "$work/missing.log" ||
        { echo "the message about 無い.mem did not arrive in UTF-8:" >&2; cat "$work/missing.log" >&2; return 1; }
    echo "the Windows converter writes the native converter's bytes (${#option_sets[@]} option" \
         "sets, a DEM document), reads and writes GeoTIFFs as it does, expands wildcards and" \
         "writes UTF-8 messages to a pipe"
}

# The program's version, as CMake has it.
project_version() {
    sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/cross/CMakeCache.txt"
}

# Fails unless the zip $1 holds the readme under its Japanese name, marked as UTF-8, and the
# licence notices, all in the folder $2.
check_zip() {
    python3 - "$1" "$2" "$root/res/licenses" << 'PYTHON'
import os
import sys
import zipfile

archive, folder, notices = sys.argv[1], sys.argv[2], sys.argv[3]
with zipfile.ZipFile(archive) as z:
    members = {info.filename: info for info in z.infolist()}
readme = folder + "/はじめにお読みください.txt"
if readme not in members:
    sys.exit("the zip holds no " + readme + ": " + ", ".join(members))
if not members[readme].flag_bits & 0x800:
    sys.exit("the zip does not mark the readme's name as UTF-8")
for name in os.listdir(notices):
    if folder + "/licenses/" + name not in members:
        sys.exit("the zip lacks the licence notice " + name)
print("the zip names its members in UTF-8 and carries the licence notices")
PYTHON
}

# The zip and the installer.
package() {
    local version stage zip setup
    version="$(project_version)"
    stage="$build/stage"
    zip="$build/tarnquil-$version-win64.zip"
    setup="$build/tarnquil-$version-setup.exe"
    rm -rf "$stage" "$zip" "$setup"
    mkdir -p "$stage/tarnquil-$version"
    # The dialog and its help book, unless the build left the dialog out.
    local files=("$build/cross/cli/tarnquil-convert.exe")
    if [ -f "$build/cross/ui/tarnquil.exe" ]; then
        files+=("$build/cross/ui/tarnquil.exe" "$build/cross/ui/tarnquil.htb")
    fi
    cp "${files[@]}" "$stage/tarnquil-$version/"
    # The toolkit's Japanese texts, which wx looks for in ja\ beside the program.
    if [ -f "$build/cross/ui/ja/wxstd.mo" ]; then
        mkdir -p "$stage/tarnquil-$version/ja"
        cp "$build/cross/ui/ja/wxstd.mo" "$stage/tarnquil-$version/ja/"
    fi
    $triple-strip "$stage/tarnquil-$version/"*.exe
    # Notepad reads UTF-8 surely with a byte order mark, and wants CR LF line ends.
    { printf '\xef\xbb\xbf'; sed 's/$/\r/' "$root/packaging/windows/readme-ja.txt"; } \
        > "$stage/tarnquil-$version/はじめにお読みください.txt"
    # The licence notices of the libraries built in travel with the programs.
    mkdir -p "$stage/tarnquil-$version/licenses"
    cp "$root/res/licenses/"*.txt "$stage/tarnquil-$version/licenses/"
    # Member names in UTF-8, marked so (the language encoding flag): Explorer and archivers in
    # code page 932 then unpack the Japanese name as it is. Python's zipfile sets the flag for
    # every name that is not ASCII; Debian's Info-ZIP zip sets it for none, whatever -UN says.
    python3 - "$zip" "$stage" "tarnquil-$version" << 'PYTHON'
import os
import sys
import zipfile

archive, stage, folder = sys.argv[1], sys.argv[2], sys.argv[3]
with zipfile.ZipFile(archive, "w", zipfile.ZIP_DEFLATED) as z:
    for root, dirs, files in os.walk(os.path.join(stage, folder)):
        dirs.sort()
        for name in [root] + [os.path.join(root, f) for f in sorted(files)]:
            z.write(name, os.path.relpath(name, stage))
PYTHON
    check_zip "$zip" "tarnquil-$version"
    cp "$root/res/tarnquil.ico" "$stage/tarnquil-$version/"
    makensis -V2 -DVERSION="$version" -DSTAGE="$stage/tarnquil-$version" -DOUTFILE="$setup" \
        "$root/packaging/windows/tarnquil.nsi"
    echo "packed $zip and $setup"
}

# A silent install under Wine, then the installed converter converts a file as the built one
# does, the installed-programs entry is read back; the uninstaller removes it again. Then an
# install through the setup's pages, whose last one starts the dialog and shows the readme.
install_and_run() {
    local version setup folder
    version="$(project_version)"
    setup="$build/tarnquil-$version-setup.exe"
    wine "$setup" /S '/D=C:\tarnquil-test'
    folder="$WINEPREFIX/drive_c/tarnquil-test"
    [ -f "$folder/tarnquil-convert.exe" ] || { echo "the installer installed nothing" >&2; return 1; }
    if [ -f "$build/cross/ui/tarnquil.exe" ]; then
        [ -f "$folder/tarnquil.exe" ] && [ -f "$folder/tarnquil.htb" ] && [ -f "$folder/ja/wxstd.mo" ] ||
            { echo "the installer left out the dialog, its help book or its catalogue" >&2; return 1; }
    fi
    wine "$folder/tarnquil-convert.exe" --version
    rm -rf "$build/installed" && mkdir -p "$build/installed"
    cp "$root/examples/sample.mem" "$build/installed/標高.mem"
    (cd "$build/installed" && wine "$folder/tarnquil-convert.exe" --normals "標高.mem")
    "$build/native/cli/tarnquil-convert" --normals -o "$build/installed/native.wrl" \
        "$build/installed/標高.mem" 2> /dev/null
    cmp "$build/installed/native.wrl" "$build/installed/標高.wrl"
    # Installed for every user: the Start-menu entry is every user's, and the installed-programs
    # list shows the dialog's icon.
    find "$WINEPREFIX/drive_c/ProgramData" -path '*Start Menu*' -name 'アンインストール.lnk' |
        grep -q . || { echo "the installer made no Start-menu entry for every user" >&2; return 1; }
    ! find "$WINEPREFIX/drive_c/users" -path '*Start Menu*' -name 'アンインストール.lnk' |
        grep -q . || { echo "the installer put its Start-menu entry in one user's menu" >&2; return 1; }
    local icon
    icon="$(wine reg query 'HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\tarnquil' \
        /v DisplayIcon | tr -d '\r' | sed -n 's/.*REG_SZ[[:space:]]*//p')"
    [ "$icon" = 'C:\tarnquil-test\tarnquil.ico' ] && [ -f "$folder/tarnquil.ico" ] &&
        cmp -s "$folder/tarnquil.ico" "$root/res/tarnquil.ico" ||
        { echo "the installed-programs entry shows no dialog icon ('$icon')" >&2; return 1; }
    # The installed-programs list shows the size of the folder as installed (in KiB, whole).
    local estimated installed
    estimated="$(wine reg query 'HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\tarnquil' \
        /v EstimatedSize | tr -d '\r' | sed -n 's/.*REG_DWORD[[:space:]]*//p')"
    installed="$(find "$folder" -type f -printf '%s\n' | awk '{ s += $1 } END { print int(s / 1024) }')"
    [ -n "$estimated" ] && [ "$((estimated))" -eq "$installed" ] ||
        { echo "the installed-programs entry gives the size '$estimated', not $installed KiB" >&2; return 1; }
    local notice
    for notice in "$root/res/licenses/"*.txt; do
        cmp -s "$notice" "$folder/licenses/$(basename "$notice")" ||
            { echo "the installer left out the licence notice $(basename "$notice")" >&2; return 1; }
    done
    wine "$folder/uninstall.exe" /S
    # The uninstaller copies itself away and returns at once; give it time to finish.
    local wait
    for wait in $(seq 30); do [ -e "$folder" ] && sleep 1; done
    [ ! -e "$folder" ] || { echo "the uninstaller left $folder" >&2; return 1; }
    ! find "$WINEPREFIX/drive_c/ProgramData" -path '*Start Menu*' -name 'アンインストール.lnk' |
        grep -q . || { echo "the uninstaller left the Start-menu entry" >&2; return 1; }
    echo "installed silently for every user, converted with the installed converter, uninstalled"
    # Then through its pages, as a person installs it: the last one starts the dialog and shows
    # the readme.
    if [ -f "$build/cross/ui/tarnquil.exe" ]; then
        xvfb-run -a -s "-screen 0 1280x1024x24 -noreset" \
            "$root/packaging/windows/check-setup-pages.sh" "$setup" 'C:\tarnquil-pages'
        folder="$WINEPREFIX/drive_c/tarnquil-pages"
        wine "$folder/uninstall.exe" /S
        for wait in $(seq 30); do [ -e "$folder" ] && sleep 1; done
        [ ! -e "$folder" ] || { echo "the uninstaller left $folder" >&2; return 1; }
    fi
}

# ---- main
case "$stage" in
deps)
    install_packages
    enable_source_packages
    build_dependencies
    ;;
build)
    build_dependencies
    start_wine
    build_programs
    ;;
test)
    build_dependencies
    start_wine
    run_tests
    run_scaled_tests
    build_native_converter
    compare_converters "$build/cross/cli/tarnquil-convert.exe"
    ;;
package)
    build_dependencies
    start_wine
    package
    install_and_run
    ;;
all)
    stage_begin "Windows deps"
    install_packages
    enable_source_packages
    build_dependencies
    stage_end
    stage_begin "Windows build"
    start_wine
    trap stop_wine EXIT
    build_programs
    stage_end
    stage_begin "Windows tests"
    run_tests
    run_scaled_tests
    stage_end
    stage_begin "Windows comparison (native build without the dialog)"
    build_native_converter
    compare_converters "$build/cross/cli/tarnquil-convert.exe"
    stage_end
    stage_begin "Windows package"
    package
    install_and_run
    stage_end
    ;;
*)
    echo "usage: $0 [deps|build|test|package|all]" >&2
    exit 2
    ;;
esac
