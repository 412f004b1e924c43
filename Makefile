# Entry points for people and CI: `make run` plays the game, `make test` runs every test.
# Each target first installs the system packages it needs that are missing (scripts/install-deps.sh:
# `make run` what building and playing need, `make build` that and the test libraries, `make
# package` that and the packaging tools, the test targets everything), then configures and builds
# in build/.

BUILD_DIR  ?= build
BUILD_TYPE ?= RelWithDebInfo
JOBS       ?= $(shell nproc 2>/dev/null || sysctl -n hw.ncpu 2>/dev/null || echo 2)
CMAKE_ARGS ?=
# Set by the test stages below.
WERROR_ARGS :=
# Where the test libraries are installed, their absence is an error rather than tests left out.
TEST_ARGS := -DRINKADO_REQUIRE_TEST_LIBRARIES=ON
CONFIGURE = cmake -S . -B $(BUILD_DIR) -DCMAKE_BUILD_TYPE=$(BUILD_TYPE) $(WERROR_ARGS)

.PHONY: all deps deps-play deps-build deps-package configure build run test test-main \
        test-sanitize test-clang soak-long bench clean install uninstall package
# Two package installs at once would fight over apt's lock: targets run one after the other.
.NOTPARALLEL:

all: build

# What building and playing need.
deps-play:
	@scripts/install-deps.sh play

# That and the libraries the tests and benchmarks are built with.
deps-build:
	@scripts/install-deps.sh build

# What building and playing need, and the tools CPack's Debian package is made with.
deps-package:
	@scripts/install-deps.sh package

# Everything: what the tests run (Xvfb, weston, clang, the validators, ...) as well.
deps:
	@scripts/install-deps.sh test

configure: deps-build
	$(CONFIGURE) $(TEST_ARGS) $(CMAKE_ARGS)

build: configure
	cmake --build $(BUILD_DIR) -j$(JOBS)

# Only the game is built: the tests' libraries need not be there.
run: deps-play
	$(CONFIGURE) -DRINKADO_REQUIRE_TEST_LIBRARIES=OFF $(CMAKE_ARGS)
	cmake --build $(BUILD_DIR) -j$(JOBS) --target rinkado
	./$(BUILD_DIR)/rinkado

bench: configure
	cmake --build $(BUILD_DIR) -j$(JOBS) --target benchmarks
	./$(BUILD_DIR)/benchmarks

# Installs what `make build` built (no build, no package installs, so `sudo make install` leaves
# the build folder alone). PREFIX and DESTDIR work as usual. The folders the install makes (those
# that were not there before it) are noted in the build folder for `make uninstall`, without
# DESTDIR like CMake's list of files.
PREFIX ?= /usr/local
INSTALL_ROOT = $(DESTDIR)$(PREFIX)
FOLDERS_MADE = $(BUILD_DIR)/install_folders.txt
# The folders under the install's root and those on the way to it, sorted.
LIST_FOLDERS = { d='$(INSTALL_ROOT)'; if test -d "$$d"; then find "$$d" -type d; fi; \
                 while test "$$d" != / && test "$$d" != .; do \
                   d=$$(dirname "$$d"); if test -d "$$d"; then echo "$$d"; fi; done; } | \
               LC_ALL=C sort -u
# Every file the install takes from the build folder is there before anything is copied (the list
# is written by cmake/packaging.cmake beside the install rules): a build made by `make run` lacks
# the manual page and the changelog, and an install stopped half-way could not be uninstalled.
INSTALL_INPUTS = $(BUILD_DIR)/install_inputs.txt
install:
	@test -f $(INSTALL_INPUTS) || { echo "Nothing to install: run 'make build' first." >&2; exit 1; }
	@missing=$$(while IFS= read -r file; do test -e "$$file" || echo "$$file"; done <$(INSTALL_INPUTS)); \
	  test -z "$$missing" || { \
	    echo "Nothing installed: the build in $(BUILD_DIR) lacks" $$missing"; run 'make build' first." >&2; \
	    exit 1; }
	@$(LIST_FOLDERS) >$(BUILD_DIR)/folders_before.txt
	DESTDIR=$(DESTDIR) cmake --install $(BUILD_DIR) --prefix $(PREFIX)
	@$(LIST_FOLDERS) | LC_ALL=C comm -13 $(BUILD_DIR)/folders_before.txt - | \
	  sed -n 's|^$(DESTDIR)\(/.*\)\{0,1\}$$|\1|p' | \
	  LC_ALL=C sort -u - $$(test -f $(FOLDERS_MADE) && echo $(FOLDERS_MADE)) \
	  >$(BUILD_DIR)/folders_made.txt
	@mv $(BUILD_DIR)/folders_made.txt $(FOLDERS_MADE)
	@rm -f $(BUILD_DIR)/folders_before.txt

# Removes every file the last `make install` put in place (CMake's list of them, which leaves
# DESTDIR out: give the same DESTDIR again), then the folders it made, deepest first, where they
# are left empty.
uninstall:
	@test -f $(BUILD_DIR)/install_manifest.txt || { echo "No install recorded in $(BUILD_DIR)." >&2; exit 1; }
	sed 's|^|$(DESTDIR)|' $(BUILD_DIR)/install_manifest.txt | xargs -d '\n' rm -f --
	@if test -f $(FOLDERS_MADE); then \
	  LC_ALL=C sort -r $(FOLDERS_MADE) | sed 's|^|$(DESTDIR)|' | \
	    xargs -r -d '\n' rmdir --ignore-fail-on-non-empty -- 2>/dev/null; \
	  rm -f $(FOLDERS_MADE); \
	fi

# The Debian package build/rinkado_<version>_<arch>.deb, made by CPack from the install rules,
# under the umask Debian's package builds use: the archive keeps its members' modes, and the same
# commit must pack into the same bytes for anyone (tests/package/test_reproducible.sh).
package: deps-package
	$(CONFIGURE) -DRINKADO_REQUIRE_TEST_LIBRARIES=OFF $(CMAKE_ARGS)
	cmake --build $(BUILD_DIR) -j$(JOBS) --target rinkado desktop_data
	cd $(BUILD_DIR) && umask 022 && cpack -G DEB

# `make test` runs every stage listed here, in order, each even when one before it failed, then
# sums them up (scripts/test-summary.sh: each stage's counts, each skipped test with its reason,
# the stages that failed) and fails if any stage did. Each stage's ctest writes its results to
# RESULTS in its build folder, removed first so that a stage that never got to its tests shows none.
TEST_STAGES := test-main test-sanitize test-clang
RESULTS := ctest-results.xml
ASAN_DIR := build-asan
CLANG_DIR := build-clang
STAGE_DIR_test-main := $(BUILD_DIR)
STAGE_DIR_test-sanitize := $(ASAN_DIR)
STAGE_DIR_test-clang := $(CLANG_DIR)

# A dry run (make -n test) shows each stage's commands and sums up nothing.
DRY_RUN = $(findstring n,$(firstword -$(MAKEFLAGS)))
test:
	@failed=""; \
	$(foreach stage,$(TEST_STAGES),rm -f $(STAGE_DIR_$(stage))/$(RESULTS); \
	  $(MAKE) --no-print-directory $(stage) || failed="$$failed $(stage)";) \
	$(if $(DRY_RUN),true,scripts/test-summary.sh --failed "$$failed" \
	  $(foreach stage,$(TEST_STAGES),$(stage)=$(STAGE_DIR_$(stage))/$(RESULTS)))

# The test stages (what CI runs) make any warning in our own code an error. The setting stays in
# the build directory's cache afterwards; `CMAKE_ARGS=-DRINKADO_WERROR=OFF` turns it off again.
test-main test-sanitize: WERROR_ARGS := -DRINKADO_WERROR=ON

# Unit, drawing, layering, soak and end-to-end tests of the normal build.
test-main: deps build
	cd $(BUILD_DIR) && ctest --output-on-failure --output-junit $(RESULTS)

# The headless tests, the short soak and the resize storm once more under AddressSanitizer and
# UndefinedBehaviorSanitizer, in build-asan/. The `sanitize` presets in CMakePresets.json hold the
# configuration, the targets, the test labels and the sanitizer options, so the same stage runs
# without make: cmake --preset sanitize; cmake --build --preset sanitize; ctest --preset sanitize
test-sanitize: deps
	cmake --preset sanitize $(WERROR_ARGS) $(TEST_ARGS) $(CMAKE_ARGS)
	cmake --build --preset sanitize -j$(JOBS)
	ctest --preset sanitize --output-junit $(RESULTS)

# The game and the headless tests built by a second compiler and C++ library (clang with libc++,
# warnings as errors) in build-clang/: this keeps the code off paths only GCC or libstdc++ take.
# The `clang` presets hold the configuration: cmake --preset clang; cmake --build --preset clang;
# ctest --preset clang
test-clang: deps
	cmake --preset clang $(TEST_ARGS) $(CMAKE_ARGS)
	cmake --build --preset clang -j$(JOBS)
	ctest --preset clang --output-junit $(RESULTS)

# The long soak: two million random events under the sanitizers (a few minutes).
soak-long: deps
	cmake --preset sanitize $(WERROR_ARGS) $(TEST_ARGS) $(CMAKE_ARGS)
	cmake --build --preset sanitize -j$(JOBS) --target soak
	./$(ASAN_DIR)/soak --events 2000000

clean:
	rm -rf $(BUILD_DIR) $(ASAN_DIR) $(CLANG_DIR) $(WINDOWS_DIR)

# --- Windows ----------------------------------------------------------------------------------
# The Windows game cross-built with mingw-w64 in build-windows/ (the `windows` preset; the
# libraries from scripts/windows-deps.sh, built once into the user's cache).
WINDOWS_DIR := build-windows

# `make windows` packs it for players: Rinkado-<version>-win64.zip (the game's folder: the
# stripped .exe, its DLLs, the texture, the font, the licences) and Rinkado-<version>-win64-setup.exe,
# its NSIS installer (scripts/windows-package.sh, cmake/windows/installer.nsi).
.PHONY: windows
windows:
	@scripts/install-deps.sh windows
	RINKADO_WINDOWS_PREFIX="$$(scripts/windows-deps.sh)" && export RINKADO_WINDOWS_PREFIX && \
	  cmake --preset windows $(CMAKE_ARGS) && cmake --build --preset windows -j$(JOBS) && \
	  scripts/windows-package.sh $(WINDOWS_DIR) "$$RINKADO_WINDOWS_PREFIX"

# The unit and drawing tests run under Wine on a private Xvfb by tests/windows/run_under_wine.sh,
# which makes the Wine prefix in build-windows/ on its first run and reports the tests that cannot
# run there (tests/windows/wine-skips.txt) as skipped, each with its reason.
TEST_STAGES += test-windows
STAGE_DIR_test-windows := $(WINDOWS_DIR)
.PHONY: test-windows
test-windows: WERROR_ARGS := -DRINKADO_WERROR=ON
test-windows: deps
	@scripts/install-deps.sh windows
	prefix="$$(scripts/windows-deps.sh)" && export RINKADO_WINDOWS_PREFIX="$$prefix" && \
	  cmake --preset windows $(WERROR_ARGS) $(TEST_ARGS) $(CMAKE_ARGS) && \
	  cmake --build $(WINDOWS_DIR) -j$(JOBS) --target rinkado unit_tests draw_tests && \
	  tests/windows/run_under_wine.sh $(WINDOWS_DIR) $(WINDOWS_DIR)/$(RESULTS)

# The shipped game under Wine: the .exe's header and resources, the .exe run as a player and a
# script would (console, message box, fonts, data, DPI), the zip unpacked and played, the
# installer installed, upgraded and removed (tests/windows/run_scripts.sh runs each script).
TEST_STAGES += test-windows-package
STAGE_DIR_test-windows-package := $(WINDOWS_DIR)/package-tests
.PHONY: test-windows-package
test-windows-package: deps windows
	@version="$$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' $(WINDOWS_DIR)/CMakeCache.txt)" && \
	  base="$(WINDOWS_DIR)/Rinkado-$$version-win64" && prefix="$$(scripts/windows-deps.sh)" && \
	  tests/windows/run_scripts.sh $(STAGE_DIR_test-windows-package)/$(RESULTS) \
	    "pe_checks|tests/windows/test_pe_checks.sh $(WINDOWS_DIR)/rinkado.exe $$version" \
	    "exe_under_wine|tests/windows/test_exe_under_wine.sh $(WINDOWS_DIR)/rinkado.exe $$prefix" \
	    "zip_e2e|tests/windows/test_zip_e2e.sh $$base.zip" \
	    "installer|tests/windows/test_installer.sh $$base-setup.exe $$base.zip"
