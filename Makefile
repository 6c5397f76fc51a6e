# Klikolov!: every everyday command. `make run` plays, `make test` checks everything.
.PHONY: all deps test-deps build run test analyse fuzz bench package windows clean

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

# Everything: the tests on the $(PRESET) build and the analysers over the sources, the core and window
# tests again under AddressSanitizer and UndefinedBehaviorSanitizer, 30 s of fuzzing the game's event
# sequences, then the Windows build: the core and its tests under Wine, and Klikolov.exe from the
# player's zip played under Wine (the first run on a machine builds Qt for Windows, about half an hour on 2 cores).
# The Windows part runs only where Qt's host tools are 6.8 or later: on Debian 12 in the Debian 13
# half of `make test`.
test: test-deps
	@$(configure_tests)
	@cmake --build --preset $(PRESET)
	@ctest --preset $(PRESET)
	$(analysis)
	@cmake --preset asan >/dev/null
	@cmake --build --preset asan
	@ctest --preset asan
	@./scripts/fuzz.sh 30
	@PRESET=$(PRESET) ./scripts/windows-test.sh --skip-if-older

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
# and the same as an installer: build-windows/Klikolov-<version>-setup.exe. With Qt 6.8 for Windows: where
# the machine's Qt is older (Debian 12), built in a Debian 13 root and brought back.
windows: test-deps
	@./scripts/windows-build.sh >/dev/null

clean:
	rm -rf build build-debug build-asan build-fuzz build-mingw build-windows build-analyse
