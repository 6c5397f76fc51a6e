# Klikolov!: every everyday command. `make run` plays, `make test` checks everything.
.PHONY: all deps build run test analyse fuzz bench package windows clean

PRESET ?= default
BUILD_DIR := build

all: build

deps:
	@./scripts/install-deps.sh

build: deps
	@cmake --preset $(PRESET) >/dev/null
	@cmake --build --preset $(PRESET)

run: build
	@./scripts/run.sh $(BUILD_DIR)/klikolov

# Everything: the tests on the normal build and the analysers over its sources, the core and window
# tests again under AddressSanitizer and UndefinedBehaviorSanitizer, 30 s of fuzzing the game's event
# sequences, then the Windows build: the core and its tests under Wine, and Klikolov.exe from the
# player's zip played under Wine (the first run on a machine builds Qt for Windows, about half an hour).
test: build
	@ctest --preset $(PRESET)
	@./scripts/analyse.sh $(BUILD_DIR)
	@cmake --preset asan >/dev/null
	@cmake --build --preset asan
	@ctest --preset asan
	@./scripts/fuzz.sh 30
	@./scripts/windows-test.sh

# clang-tidy and clazy over game/, ui/, tests/ and bench/ of the normal build; any finding fails.
analyse: build
	@./scripts/analyse.sh $(BUILD_DIR)

fuzz: deps
	@./scripts/fuzz.sh 30

package: build
	@cd $(BUILD_DIR) && cpack -G DEB

bench: build
	@$(BUILD_DIR)/bench/game_bench
	@$(BUILD_DIR)/bench/figures/klikolov_figures

# Random play of the sanitizer build for SOAK_SECONDS (minutes; not part of `make test`). SEED=n repeats a run.
SOAK_SECONDS ?= 300
.PHONY: soak
soak: deps
	@cmake --preset asan >/dev/null
	@cmake --build --preset asan --target klikolov monkey_tests
	@build-asan/tests/monkey/monkey_tests --seconds=$(SOAK_SECONDS) $(if $(SEED),--seed=$(SEED))

# Klikolov.exe and what it needs, as a zip for Windows players: build-windows/Klikolov-<version>-windows-x86_64.zip,
# and the same as an installer: build-windows/Klikolov-<version>-setup.exe.
windows: deps
	@./scripts/windows-build.sh >/dev/null

clean:
	rm -rf build build-debug build-asan build-fuzz build-mingw build-windows
