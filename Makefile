# Thin wrapper over CMake presets; the build itself lives in CMakeLists.txt.
PRESET ?= default
PREFIX ?= /usr/local
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
# Seconds each fuzz target runs; test-asan runs them briefly.
FUZZ_SECONDS ?= 600

.PHONY: all deps configure build check-includes test test-asan fuzz install package demo bench clean

all: build

deps:
	@scripts/deps.sh

configure:
	@cmake --preset $(PRESET) >/dev/null

build: configure
	@cmake --build --preset $(PRESET) -j $(JOBS) $(if $(TARGETS),--target $(TARGETS))

# The include arrows of ARCHITECTURE.md.
check-includes:
	@/usr/bin/env python3 scripts/check-includes.py

test: deps check-includes
	@$(MAKE) --no-print-directory build PRESET=$(PRESET)
	@ctest --preset $(PRESET) -j $(JOBS)

test-asan:
	@$(MAKE) --no-print-directory test PRESET=asan
	@$(MAKE) --no-print-directory fuzz FUZZ_SECONDS=5

fuzz: deps
	@$(MAKE) --no-print-directory build PRESET=fuzz
	@scripts/fuzz.sh build/fuzz $(FUZZ_SECONDS)

install: deps
	@$(MAKE) --no-print-directory build PRESET=release
	@cmake --install build/release --prefix $(PREFIX)

package: deps
	@$(MAKE) --no-print-directory build PRESET=release
	@cd build/release && cpack -G DEB >/dev/null && ls -1 "$$PWD"/vorl_*.deb

# The tour needs the program alone, built as fast as it can be (a newcomer's first build): none
# of the tests, clang without optimisation or debug information (bench/RESULTS.md has the figures).
demo: deps
	@$(MAKE) --no-print-directory build PRESET=demo TARGETS=vorl
	@VORL_BIN="$(CURDIR)/build/demo/vorl" scripts/demo.sh

bench: deps
	@$(MAKE) --no-print-directory build PRESET=release
	@bench/run.sh build/release/vorl
	@/usr/bin/python3 bench/completion.py build/release/vorl

clean:
	rm -rf build
