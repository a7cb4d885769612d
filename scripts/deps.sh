#!/usr/bin/env bash
# Sets the machine up for building, running and testing (scripts/run.sh and scripts/test.sh
# call it first): installs the Debian 12 packages that are missing (apt-get, as root or through
# sudo) and the npm packages the tests use (the Khronos glTF validator, three.js,
# <model-viewer>, Playwright's browser driver) into build/tools, where the tests look for them. When everything is there it only looks, offline, and changes nothing.
# The Windows cross build sets up its own tools: scripts/windows.sh deps.
set -euo pipefail
cd "$(dirname "$0")/.."

# Building (cmake, g++, ccache), the dialog (wx), the readers and writers (expat, libzip, stb,
# meshoptimizer, libtiff), the tests (GoogleTest, the sanitizers' runtime for clang, Coin3D,
# admesh and PrusaSlicer for the solids, assimp, GDAL's programs and its Python bindings, a
# virtual X server with a window manager, key presses, a window's X properties (the icon it
# shows, through xprop) and Mesa's software OpenGL for the preview, pictures, Japanese fonts,
# and the viewers people open a glb in: f3d, Blender with the numpy its glTF importer needs,
# Chromium for the web pages, lib3mf for the 3MF packages),
# the benchmarks (Google Benchmark, hyperfine) and the format check (clang-format 14).
packages=(cmake g++ clang libclang-rt-14-dev make ccache clang-format libgtest-dev libgmock-dev
          libbenchmark-dev hyperfine libwxgtk3.2-dev wx3.2-i18n libcoin-dev xvfb xauth xdotool
          x11-utils openbox imagemagick fonts-ipafont-gothic libexpat1-dev libzip-dev
          libmeshoptimizer-dev admesh assimp-utils libstb-dev libgl1-mesa-dri f3d blender
          python3-numpy chromium libtiff-dev gdal-bin python3-gdal prusa-slicer lib3mf-dev)
missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
# Node.js and npm are asked for only when no npm runs: a Node.js from elsewhere (NodeSource's
# package carries its own npm) conflicts with Debian's npm package.
command -v npm > /dev/null || missing+=(nodejs npm)
if [ ${#missing[@]} -gt 0 ]; then
    echo "installing: ${missing[*]}"
    sudo_cmd=""
    [ "$(id -u)" -eq 0 ] || sudo_cmd="sudo"
    $sudo_cmd apt-get -o DPkg::Lock::Timeout=600 update -q
    DEBIAN_FRONTEND=noninteractive $sudo_cmd apt-get -o DPkg::Lock::Timeout=600 install -y -q \
        "${missing[@]}"
fi

# The Japanese locale, under which the tests see GTK's own texts (its chooser, its questions)
# in Japanese, as a Japanese user does.
if ! locale -a 2>/dev/null | grep -qix 'ja_JP.utf-\?8'; then
    echo "generating the ja_JP.UTF-8 locale"
    sudo_cmd=""
    [ "$(id -u)" -eq 0 ] || sudo_cmd="sudo"
    dpkg-query -W -f='${Status}' locales 2>/dev/null | grep -q "install ok installed" ||
        DEBIAN_FRONTEND=noninteractive $sudo_cmd apt-get -o DPkg::Lock::Timeout=600 install -y -q locales
    $sudo_cmd sed -i 's/^# *\(ja_JP.UTF-8 UTF-8\)/\1/' /etc/locale.gen
    grep -q '^ja_JP.UTF-8 UTF-8' /etc/locale.gen || echo 'ja_JP.UTF-8 UTF-8' | $sudo_cmd tee -a /etc/locale.gen > /dev/null
    $sudo_cmd locale-gen > /dev/null
fi

# The npm packages, each in the version the tests were written against; another version found
# there is replaced: the validator, and for the viewer tests three.js, <model-viewer> (built
# for three.js 0.183) and Playwright's driver of the Chromium installed above (it fetches no
# browser of its own).
npm_packages=(gltf-validator@2.0.0-dev.3.10 three@0.183.2 @google/model-viewer@4.4.0
              playwright-core@1.56.1)
wanted=()
for pinned in "${npm_packages[@]}"; do
    manifest="build/tools/node_modules/${pinned%@*}/package.json"
    grep -q "\"version\": *\"${pinned##*@}\"" "$manifest" 2> /dev/null || wanted+=("$pinned")
done
if [ ${#wanted[@]} -gt 0 ]; then
    echo "installing: ${wanted[*]} (npm) into build/tools"
    npm install --prefix build/tools --no-audit --no-fund --loglevel=error "${wanted[@]}"
fi
