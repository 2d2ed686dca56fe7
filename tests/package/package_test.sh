#!/usr/bin/env bash
# package_test.sh BUILD_DIR WORK_DIR DOC EXPECT_EFI_IMAGE: makes the Debian packages of the build
# with CPack, checks them with lintian (no error), unpacks both into a scratch root under WORK_DIR
# and uses them there as installed: devpath --version, man -w devpath, the bash, zsh and fish
# completions, and the library example of DOC (its blocks marked "<!-- install test: FILE -->")
# built against the -dev package with CMake and with pkg-config. WORK_DIR is removed when the
# script ends, passed or failed, so nothing is left behind; the programs it runs keep their
# temporary files in it (lintian leaves one), so nothing outside WORK_DIR is written.
set -uo pipefail
Build=$1 Work=$2 Doc=$3 ExpectEfiImage=$4
ZshCandidates=$(cd "$(dirname "$0")/../completion" && pwd)/zsh_candidates.zsh

fail() {
  echo "FAIL: $*"
  exit 1
}
for Command in dpkg-deb cpack; do
  if ! command -v "$Command" >/dev/null; then
    echo "skipped: $Command is missing (Debian package dpkg, cmake)"
    exit 77
  fi
done

rm -rf "$Work"
mkdir -p "$Work/tmp"
trap 'rm -rf "$Work"' EXIT
export TMPDIR=$Work/tmp
Root=$Work/root
if ! cpack -G DEB --config "$Build/CPackConfig.cmake" -B "$Work/out" >"$Work/cpack.log" 2>&1; then
  cat "$Work/cpack.log"
  fail "cpack could not make the packages"
fi
Runtime=$(echo "$Work"/out/procssdt_*.deb)
Dev=$(echo "$Work"/out/procssdt-dev_*.deb)
[ -f "$Runtime" ] && [ -f "$Dev" ] || fail "cpack made $(ls "$Work/out"), not procssdt and procssdt-dev"

# Dependencies from what the tools link, and the -dev package's on the runtime one.
Depends=$(dpkg-deb -f "$Runtime" Depends)
[[ "$Depends" == *libc6* && "$Depends" == *liblzma5* ]] || fail "procssdt depends on '$Depends'"
[[ "$(dpkg-deb -f "$Dev" Depends)" == *procssdt* ]] || fail "procssdt-dev does not depend on procssdt"

if command -v lintian >/dev/null; then
  # lintian refuses nothing as root but says so; only its tags are kept.
  lintian --tag-display-limit 0 "$Runtime" "$Dev" 2>&1 | grep -E '^[EW]: ' >"$Work/lintian.log"
  cat "$Work/lintian.log"
  if grep -q '^E: ' "$Work/lintian.log"; then
    fail "lintian reports errors"
  fi
else
  echo "lintian is missing (Debian package lintian): the packages are not checked by it"
fi

dpkg-deb -x "$Runtime" "$Root" && dpkg-deb -x "$Dev" "$Root" || fail "dpkg-deb -x"
Expected=(usr/bin/devpath usr/bin/ssdt-publish usr/share/man/man8/devpath.8.gz
  usr/share/man/man1/ssdt-publish.1.gz usr/share/bash-completion/completions/devpath
  usr/share/bash-completion/completions/ssdt-publish usr/share/zsh/vendor-completions/_procssdt
  usr/share/fish/vendor_completions.d/devpath.fish
  usr/share/fish/vendor_completions.d/ssdt-publish.fish usr/share/doc/procssdt/copyright
  usr/lib/pkgconfig/procssdt.pc usr/lib/cmake/ProcessorSsdt/ProcessorSsdtConfig.cmake
  usr/lib/libprocssdt_core.a usr/include/procssdt/devicepath/path/device_path_to_text.h)
if [ "$ExpectEfiImage" = ON ]; then
  Expected+=(usr/lib/procssdt/ProcessorSsdtDxe.efi)
fi
for File in "${Expected[@]}"; do
  [ -f "$Root/$File" ] || fail "$File is in neither package"
done
# The two packages share no file.
Shared=$(comm -12 <(dpkg-deb -c "$Runtime" | awk '$6 !~ /\/$/ { print $6 }' | sort) \
  <(dpkg-deb -c "$Dev" | awk '$6 !~ /\/$/ { print $6 }' | sort))
[ -z "$Shared" ] || fail "files in both packages: $Shared"

Version=$("$Root/usr/bin/devpath" --version) || fail "devpath --version failed"
[[ "$Version" == "devpath "[0-9]* ]] || fail "devpath --version printed '$Version'"
echo "installed: $Version"
Page=$(MANPATH="$Root/usr/share/man" man -w devpath) || fail "man -w devpath found no page"
[ "$Page" = "$Root/usr/share/man/man8/devpath.8.gz" ] || fail "man -w devpath gave $Page"
Candidates=$(PATH="$Root/usr/bin:$PATH" bash -c '
  source "$1"; COMP_WORDS=(devpath bo); COMP_CWORD=1; _procssdt_complete; echo "${COMPREPLY[*]}"' \
  sh "$Root/usr/share/bash-completion/completions/devpath")
[ "$Candidates" = boot ] || fail "the installed completion gives '$Candidates' for 'devpath bo'"
# zsh and fish find the installed files by the tools' names, as from their own folders; they
# complete in an empty folder, so that no file is a candidate.
printf '%s\n' 'devpath bo' 'ssdt-publish r' >"$Work/lines"
mkdir -p "$Work/empty"
if command -v zsh >/dev/null; then
  Candidates=$(cd "$Work/empty" && PATH="$Root/usr/bin:$PATH" zsh -f "$ZshCandidates" \
    "$Root/usr/share/zsh/vendor-completions" "$Work/lines" | cut -f 1 | tr '\n' ' ')
  [ "$Candidates" = "case boot end case run end " ] ||
    fail "the installed zsh completion gives '$Candidates' for 'devpath bo' and 'ssdt-publish r'"
else
  echo "zsh is missing (Debian package zsh): its installed completion is not tried"
fi
if command -v fish >/dev/null; then
  # shellcheck disable=SC2016 # fish's own script
  Candidates=$(cd "$Work/empty" && PATH="$Root/usr/bin:$PATH" XDG_CONFIG_HOME=$Work/fish \
    XDG_DATA_HOME=$Work/fish fish --no-config -c '
      set -p fish_complete_path $argv[1]
      while read -l Line; complete -C"$Line"; end' \
    "$Root/usr/share/fish/vendor_completions.d" <"$Work/lines" | cut -f 1 | tr '\n' ' ')
  [ "$Candidates" = "boot run " ] ||
    fail "the installed fish completion gives '$Candidates' for 'devpath bo' and 'ssdt-publish r'"
else
  echo "fish is missing (Debian package fish): its installed completion is not tried"
fi

# The library example as DOC shows it: each file the fenced block after its marker line.
Example=$Work/example
mkdir -p "$Example"
for File in CMakeLists.txt main.cpp; do
  awk -v Marker="<!-- install test: $File -->" '
    $0 == Marker { Found = 1; next }
    Found == 1 && /^```/ { Found = 2; next }
    Found == 2 && /^```/ { exit }
    Found == 2 { print }' "$Doc" >"$Example/$File"
  [ -s "$Example/$File" ] || fail "$Doc has no block marked <!-- install test: $File -->"
done
cmake -S "$Example" -B "$Example/build" -DCMAKE_PREFIX_PATH="$Root/usr" \
  -DCMAKE_FIND_USE_PACKAGE_REGISTRY=OFF >"$Work/example-cmake.log" 2>&1 &&
  cmake --build "$Example/build" >>"$Work/example-cmake.log" 2>&1 ||
  { cat "$Work/example-cmake.log"; fail "the example does not build with CMake against procssdt-dev"; }
"$Example/build/show_path" || fail "the example built with CMake does not run"
# pkg-config finds the file by its folder; its prefix follows from where it lies.
Flags=$(PKG_CONFIG_PATH="$Root/usr/lib/pkgconfig" pkg-config --cflags --libs procssdt) ||
  fail "pkg-config does not read procssdt.pc"
# shellcheck disable=SC2086
c++ -o "$Example/show_path_pc" "$Example/main.cpp" $Flags ||
  fail "the example does not build with pkg-config's flags: $Flags"
"$Example/show_path_pc" || fail "the example built with pkg-config does not run"

echo "both packages install, run and build the example; the scratch root is removed"
