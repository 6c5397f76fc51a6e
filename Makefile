# Klikolov!: every everyday command. `make run` plays, `make test` checks everything.
.PHONY: all deps test-deps build run test check analyse fuzz bench package windows clean

# The one choice: which configure preset of CMakePresets.json to build (default, debug, asan, ...).
# Its build folder is the one the preset names (build, build-debug, ...), read from CMakePresets.json
# once cmake is installed.
PRESET ?= default
BUILD_DIR = $(shell cmake -DPRESET=$(PRESET) -P cmake/PresetBinaryDir.cmake)

all: build

# What building, running and packaging the game need (the run set).
deps:
	@./scripts/install-deps.sh run

# That and what every check needs (the test set).
test-deps:
	@./scripts/install-deps.sh test

# A new build folder is configured without the tests, which need the test set; once `make test` (or
# bench) has switched them on, they stay on there.
configure = cmake --preset $(PRESET) $(1) >/dev/null
configure_game = $(call configure,$(if $(wildcard $(BUILD_DIR)/CMakeCache.txt),,-DKLIKOLOV_BUILD_TESTS=OFF))
configure_tests = $(call configure,-DKLIKOLOV_BUILD_TESTS=ON)

build: deps
	@$(configure_game)
	@cmake --build --preset $(PRESET)

run: build
	@./scripts/run.sh $(BUILD_DIR)/klikolov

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
	@./scripts/release-root.sh $(OTHER_RELEASE) make check PRESET=$(PRESET)
else
test: test-deps
	@./scripts/release-root.sh $(RELEASE) make check PRESET=$(PRESET)
endif

# Every check on this machine's release: the tests on the $(PRESET) build and the analysers over the
# sources, the core and window tests again under AddressSanitizer and UndefinedBehaviorSanitizer,
# 30 s of fuzzing the game's event sequences, then the Windows build: the core and its tests under
# Wine, and Klikolov.exe from the player's zip played under Wine (scripts/windows-test.sh says when
# they belong to the other release's half instead; the first run on a machine builds Qt for Windows).
check: test-deps
	@$(configure_tests)
	@cmake --build --preset $(PRESET)
	@ctest --preset $(PRESET)
	$(analysis)
	@cmake --preset asan >/dev/null
	@cmake --build --preset asan
	@ctest --preset asan
	@./scripts/fuzz.sh 30
	@PRESET=$(PRESET) ./scripts/windows-test.sh

# clang-tidy and clazy over game/, ui/, tests/ and bench/: the analyse preset compiles them with
# clazy and runs clang-tidy on each unit, in build-analyse; any finding fails the build. A second run
# re-analyses only the units whose sources or headers changed.
define analysis
@cmake --preset analyse >/dev/null
@cmake --build --preset analyse
endef
analyse: test-deps
	$(analysis)

fuzz: test-deps
	@./scripts/fuzz.sh 30

package: build
	@cd $(BUILD_DIR) && cpack -G DEB

bench: test-deps
	@$(configure_tests)
	@cmake --build --preset $(PRESET)
	@$(BUILD_DIR)/bench/game_bench
	@$(BUILD_DIR)/bench/figures/klikolov_figures

# Random play of the sanitizer build for SOAK_SECONDS (minutes; not part of `make test`). SEED=n repeats a run.
SOAK_SECONDS ?= 300
.PHONY: soak
soak: test-deps
	@cmake --preset asan >/dev/null
	@cmake --build --preset asan --target klikolov monkey_tests
	@build-asan/tests/monkey/monkey_tests --seconds=$(SOAK_SECONDS) $(if $(SEED),--seed=$(SEED))

# Klikolov.exe and what it needs, as a zip for Windows players: build-windows/Klikolov-<version>-windows-x86_64.zip,
# and the same as an installer: build-windows/Klikolov-<version>-setup.exe.
windows: test-deps
	@./scripts/windows-build.sh >/dev/null

clean:
	rm -rf build build-debug build-asan build-fuzz build-mingw build-windows build-analyse
