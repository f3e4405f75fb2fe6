# The two set-up commands are `make run` and `make test`; see README.md.
SHELL := /bin/bash
JOBS ?= $(shell nproc)
CMAKE_GEN := -G Ninja
RELEASE_DIR := build/release
TEST_DIR := build/test
SANITIZERS ?= address,undefined

.PHONY: run test bench fuzz deps deps-run release package test-build format

# The packages of the test set (everything); deps-run only those that building
# and running the programs need. VOSTREL_SKIP_DEPS=1 skips both.
deps:
	@bash scripts/install-deps.sh test

deps-run:
	@bash scripts/install-deps.sh run

# The programs only; the benchmarks, when make bench has switched them on, wait
# for make bench.
PROGRAMS := vostrel vostrel-scan vostrel-number-service
release: deps-run
	@cmake -S . -B $(RELEASE_DIR) $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=Release \
	  -DVOSTREL_BUILD_TESTS=OFF >/dev/null
	@cmake --build $(RELEASE_DIR) -j $(JOBS) --target $(PROGRAMS)

run: release
	@bash scripts/run.sh $(RELEASE_DIR)

# The Debian package of that build: $(RELEASE_DIR)/vostrel_<version>_amd64.deb.
# It installs more than the programs (icons, manual pages), so all is built.
package: release
	@cmake --build $(RELEASE_DIR) -j $(JOBS)
	@cd $(RELEASE_DIR) && cpack -G DEB

test-build: deps
	@cmake -S . -B $(TEST_DIR) $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=Debug \
	  -DCMAKE_CXX_FLAGS="-O1 -g" -DVOSTREL_SANITIZE=$(SANITIZERS) -DVOSTREL_WERROR=ON >/dev/null
	@cmake --build $(TEST_DIR) -j $(JOBS)

test: test-build
	@ctest --test-dir $(TEST_DIR) --output-on-failure -j $(JOBS)

# The threaded parts (scan, control operations, paced wait, and vostrel-scan's
# sweeps of several cities at once and its waits) under ThreadSanitizer.
TSAN_DIR := build/tsan
TSAN_TARGETS := scan_test app_window_test textutil_paced_wait_test cli_program_test
TSAN_TESTS := ^(scan_test|app_window_test|textutil_paced_wait_test)\.|^cli_program_test\.Cli(Jobs|Politeness)Test\.
test-tsan: deps
	@cmake -S . -B $(TSAN_DIR) $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=Debug \
	  -DCMAKE_CXX_FLAGS="-O1 -g" -DVOSTREL_SANITIZE=thread -DVOSTREL_WERROR=ON >/dev/null
	@cmake --build $(TSAN_DIR) -j $(JOBS) --target $(TSAN_TARGETS)
	@TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1 suppressions=$(CURDIR)/tests/tsan.supp" \
	  ctest --test-dir $(TSAN_DIR) --output-on-failure -j $(JOBS) \
	  -R "$(TSAN_TESTS)"

bench: deps
	@cmake -S . -B $(RELEASE_DIR) $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=Release \
	  -DVOSTREL_BUILD_TESTS=OFF -DVOSTREL_BUILD_BENCH=ON >/dev/null
	@cmake --build $(RELEASE_DIR) -j $(JOBS)
	@bash scripts/bench.sh $(RELEASE_DIR)

# Each fuzz target for FUZZ_SECONDS (default 60) with clang and libFuzzer.
fuzz: deps
	@bash scripts/fuzz.sh

format:
	@git ls-files '*.cpp' '*.h' | xargs clang-format -i
