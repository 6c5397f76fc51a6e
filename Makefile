# Klikolov!: every everyday command. `make run` plays, `make test` checks everything.
.PHONY: all deps test-deps build run test check analyse fuzz bench package windows web clean

# Every command is one line over the presets of CMakePresets.json: its workflow presets configure,
# build and test one build folder each, the preset's own. The game alone builds in the default
# preset's folder, build (PRESET=debug: build-debug), with nothing the tests need; the checks build
# the game with its tests in the tests preset's folder, build-tests, whichever command came first.
PRESET ?= default
BUILD_DIR = $(shell cmake -DPRESET=$(PRESET) -P cmake/PresetBinaryDir.cmake)
TESTS_DIR = $(shell cmake -DPRESET=tests -P cmake/PresetBinaryDir.cmake)

all: build

# What building, running and packaging the game need (the run set).
deps:
	@./scripts/install-deps.sh run

# That and what every check needs (the test set).
test-deps:
	@./scripts/install-deps.sh test

build: deps
	@cmake --workflow --preset $(PRESET)

run: deps
	@cmake --workflow --preset $(PRESET) && ./scripts/run.sh $(BUILD_DIR)/klikolov

# Everything, on both supported Debian releases: `make check` here, then again, unchanged, inside a
# fresh minimal root of the other release (Debian 13 on a Debian 12 machine, 12 on a 13 machine),
# made by scripts/release-root.sh and thrown away afterwards. RELEASE=forky (or any release Debian's
# archive serves) runs the checks in a root of that release alone instead: Debian testing, on demand.
SUPPORTED_RELEASES = bookworm trixie
THIS_RELEASE = $(shell . /etc/os-release && echo $$VERSION_CODENAME)
OTHER_RELEASE = $(firstword $(filter-out $(THIS_RELEASE),$(SUPPORTED_RELEASES)))
RELEASE ?=
ifeq ($(RELEASE),)
test: check
	@./scripts/release-root.sh $(OTHER_RELEASE) make check
else
test: test-deps
	@./scripts/release-root.sh $(RELEASE) make check
endif

# Every check on this machine's release: every test of the tests build (ctest, label by label: the
# core, property, window, whole-program, browser and package tests, 30 s of fuzzing the game's event
# sequences with the fuzz preset's libFuzzer build, and the Windows build under Wine: the core and
# its tests, Klikolov.exe from the player's zip played, the installer), then the analysers over the
# sources, then the core and window tests again under AddressSanitizer and
# UndefinedBehaviorSanitizer. The tests of Klikolov.exe run only where Qt's host tools are 6.8 or
# later (Qt for Windows is 6.8): on a Debian 12 machine in the Debian 13 half of `make test`, where
# the first run on a machine builds Qt for Windows.
check: test-deps
	@cmake --workflow --preset tests && cmake --workflow --preset analyse && cmake --workflow --preset asan

# clang-tidy and clazy over game/, ui/, tests/ and bench/: the analyse preset compiles them with
# clazy and runs clang-tidy on each unit, in build-analyse; any finding fails the build. A second run
# re-analyses only the units whose sources or headers changed. Then clang-tidy over web/'s C++ with
# emscripten's flags, the tests build's label analyse (make check runs it with the other tests).
analyse: test-deps
	@cmake --workflow --preset analyse && cmake --preset tests >/dev/null && ctest --preset tests -L analyse

# The fuzz run alone (ctest's label fuzz in the tests build).
fuzz: test-deps
	@cmake --preset tests >/dev/null && ctest --preset tests -L fuzz

# The Debian package of the default build, in build.
package: deps
	@cmake --workflow --preset package

# Micro-benchmarks of the picture work, then the whole-program figures and the page's, from the tests build.
bench: test-deps
	@cmake --preset tests >/dev/null && cmake --build --preset tests && $(TESTS_DIR)/bench/game_bench && $(TESTS_DIR)/bench/figures/klikolov_figures && ./scripts/web-figures.sh $(TESTS_DIR)

# Random play of the sanitizer build for SOAK_SECONDS (minutes; not part of `make test`). SEED=n repeats a run.
SOAK_SECONDS ?= 300
.PHONY: soak
soak: test-deps
	@cmake --preset asan >/dev/null && cmake --build --preset asan --target klikolov monkey_tests && build-asan/tests/monkey/monkey_tests --seconds=$(SOAK_SECONDS) $(if $(SEED),--seed=$(SEED))

# Klikolov.exe and what it needs, as a zip for Windows players: build-windows/Klikolov-<version>-windows-x86_64.zip,
# and the same as an installer: build-windows/Klikolov-<version>-setup.exe. With Qt 6.8 for Windows: where
# the machine's Qt is older (Debian 12), built in a Debian 13 root and brought back.
windows: test-deps
	@./scripts/windows-build.sh >/dev/null

# The game in a browser: build-web/klikolov.html (one file that plays from a disk) and build-web/site/
# (the folder a static web server hosts, installable as an app), with Debian's emscripten.
web: test-deps
	@./scripts/web-build.sh

clean:
	rm -rf build build-debug build-tests build-asan build-fuzz build-mingw build-windows build-analyse build-web
