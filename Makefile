# make demo   builds, then shows a few statistics of examples/sales.tsv
# make test   builds and runs every test, two stages at a time (LANES): the
#             suite in Release, which also installs the library and builds
#             examples/host.c against it; the suite with AddressSanitizer and
#             UndefinedBehaviorSanitizer (LeakSanitizer on); the suite built
#             for 64- and 32-bit Windows and run under Wine; the fuzz smoke
#             runs (clang); the tests that run threads with ThreadSanitizer;
#             then the packages unpacked and built against. It fails on any
#             failure.
# make test-win32, make test-win64   one Windows suite alone
# make package  the Debian package of the Linux build and the ZIP of both
#             Windows builds, in packages/
# make gallery  draws one picture of every chart kind into docs/gallery/
# make bench  runs the benchmarks; bench/peers.sh compares zav with its peers
# make bench-win  the table benchmarks of Linux beside those under Wine
#
# Both demo and test first install any missing Debian package (scripts/deps.sh).
BUILD      ?= build
ASAN_BUILD ?= build-asan
FUZZ_BUILD ?= build-fuzz
TSAN_BUILD ?= build-tsan
# The tests that run threads, run again under ThreadSanitizer (not the
# unload tests: they fork, which ThreadSanitizer does not follow).
TSAN_TESTS ?= ExportLockTest.*:ThreadStressTest.*:ThreadsTest.*:WorkPoolTest.*:CrossTabThreadsTest.*:TransposePartsTest.*:OrderInPartsTest.*
FUZZ_RUNS  ?= 100000
# The sanitizer tree's library and tools at -O1, as the sanitizers advise:
# its suite runs in half the time, most of it in the tools' processes. The
# test code itself stays at -O0 (tests/CMakeLists.txt), which compiles in
# a third of the time. Line tables are all a report needs.
SANITIZE_FLAGS ?= -O1 -gline-tables-only
# ThreadSanitizer's tree optimised as RelWithDebInfo, with line tables only.
TSAN_FLAGS ?= -O2 -g1 -DNDEBUG
WIN32_BUILD ?= build-win32
WIN64_BUILD ?= build-win64
PACKAGES   ?= packages
# Build and test jobs: every core, at most 6 (the machine may be shared).
JOBS       ?= $(shell n=$$(nproc); [ $$n -gt 6 ] && n=6; echo $$n)
# Stages of `make test` run side by side.
LANES      ?= 2
STAGES     := test-release test-asan test-win64 fuzz test-win32 test-tsan
ZAV        := $(BUILD)/tools/zav/zav
EXAMPLE    := examples/sales.tsv

.PHONY: all deps build demo gallery test test-release test-asan test-tsan test-host fuzz bench bench-win \
        clean build-win32 build-win64 test-win32 test-win64 package test-package $(STAGES:%=stage-%)

all: build

deps:
	@scripts/deps.sh

build: deps
	@cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Release -DZAV_WERROR=ON >/dev/null
	@cmake --build $(BUILD) -j $(JOBS) -- --quiet

demo: build
	@scripts/demo.sh $(ZAV) $(EXAMPLE)
	@echo "== zav sql: product, region and revenue of the sales above 500 units, highest revenue first"
	@$(ZAV) sql --header --where "4>500" --order "5 desc float" --select "3,1,5" $(EXAMPLE) | head -6
	@if [ -f $(BUILD)/lib/libgswdll.so ]; then \
	  $(ZAV) chart bar --range D2:D13 --labels B --legend 1 --title "Units sold" -o $(BUILD)/demo-bar.png $(EXAMPLE) && \
	  echo "== bar chart of the units of rows 2 to 13: $(BUILD)/demo-bar.png"; \
	else echo "== bar chart: the chart component $(BUILD)/lib/libgswdll.so is not built"; fi

gallery: build
	@scripts/gallery.sh $(BUILD)

# The stages run LANES at a time: a Wine suite waits on its server, a build
# ends on one link and a suite on its longest test, and the other stage keeps
# the cores busy meanwhile. Each stage's output is printed when it ends. The
# package test runs in the Windows trees' Wine prefixes and draws over their
# clipboards, so it follows both Windows suites. The Release suite's big
# files keep the disk busy more than the cores, so it shares a lane too.
#
# A stage is one job (stage-NAME runs `make NAME`): its suite starts as soon
# as its tree is built, instead of make starting the next stage's build
# first and leaving the suites, and the Wine waits, for the end. The
# longest stages come first, so that the lanes end together (STAGES).
test: deps
	@$(MAKE) --no-print-directory -j$(LANES) --output-sync=target $(STAGES:%=stage-%)
	@$(MAKE) --no-print-directory test-package

$(STAGES:%=stage-%): stage-%:
	@$(MAKE) --no-print-directory $*

test-release: build
	@cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

# Built with clang, so that clang sees every source of the library, the tools
# and the tests with warnings as errors (gcc sees them in the Release tree).
test-asan: deps
	@cmake -S . -B $(ASAN_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DZAV_WERROR=ON \
	  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
	  -DZAV_SANITIZE=ON -DZAV_BUILD_BENCH=OFF \
	  '-DCMAKE_C_FLAGS_DEBUG=$(SANITIZE_FLAGS)' '-DCMAKE_CXX_FLAGS_DEBUG=$(SANITIZE_FLAGS)' >/dev/null
	@cmake --build $(ASAN_BUILD) -j $(JOBS) -- --quiet
	@cd $(ASAN_BUILD) && ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 \
	  UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
	  ctest --output-on-failure -j $(JOBS)

# The Windows builds: cross-compiled with mingw-w64 (cmake/mingw-*.cmake),
# their tests run under Wine (scripts/wine-run.sh, one prefix per tree).
build-win32: deps
	@cmake -S . -B $(WIN32_BUILD) -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-i686.cmake \
	  -DCMAKE_BUILD_TYPE=Release -DZAV_WERROR=ON >/dev/null
	@cmake --build $(WIN32_BUILD) -j $(JOBS) -- --quiet

build-win64: deps
	@cmake -S . -B $(WIN64_BUILD) -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-x86_64.cmake \
	  -DCMAKE_BUILD_TYPE=Release -DZAV_WERROR=ON >/dev/null
	@cmake --build $(WIN64_BUILD) -j $(JOBS) -- --quiet

test-win32: build-win32
	@cd $(WIN32_BUILD) && ctest --output-on-failure -j $(JOBS) --timeout 300

test-win64: build-win64
	@cd $(WIN64_BUILD) && ctest --output-on-failure -j $(JOBS) --timeout 300

package: build build-win32 build-win64
	@scripts/package.sh $(BUILD) $(WIN32_BUILD) $(WIN64_BUILD) $(PACKAGES)

test-package: package
	@scripts/package-test.sh $(PACKAGES) $(WIN32_BUILD) $(WIN64_BUILD)

# Only the test program is built there, of the files that define the suites
# of TSAN_TESTS; any report ends the run with a failure.
test-tsan: deps
	@cmake -S . -B $(TSAN_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZAV_WERROR=ON \
	  -DZAV_TSAN=ON -DZAV_BUILD_BENCH=OFF -DZAV_TEST_SUITES='$(TSAN_TESTS)' \
	  '-DCMAKE_C_FLAGS_RELWITHDEBINFO=$(TSAN_FLAGS)' '-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=$(TSAN_FLAGS)' >/dev/null
	@cmake --build $(TSAN_BUILD) -j $(JOBS) --target zav_tests -- --quiet
	@TSAN_OPTIONS=halt_on_error=1:abort_on_error=1:second_deadlock_stack=1 \
	  $(TSAN_BUILD)/tests/zav_tests --gtest_filter='$(TSAN_TESTS)' --gtest_brief=1

test-host: build
	@scripts/host-test.sh $(BUILD)

# The fuzz tree builds the harnesses and the benchmarks (not run there, so
# that clang sees them too; the ASan tree has clang compile the rest).
fuzz: deps
	@cmake -S . -B $(FUZZ_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DZAV_WERROR=ON \
	  -DZAV_BUILD_FUZZ=ON -DZAV_BUILD_TESTS=OFF -DZAV_BUILD_BENCH=ON >/dev/null
	@cmake --build $(FUZZ_BUILD) -j $(JOBS) --target fuzzers zav_bench zav_gentable -- --quiet
	@scripts/fuzz-smoke.sh $(FUZZ_BUILD) $(FUZZ_RUNS) 512 $(JOBS)

bench: build
	@$(BUILD)/bench/zav_bench --benchmark_counters_tabular=true

# Google Benchmark built for Windows from Debian's source package
# (scripts/win-benchmark.sh), then the table benchmarks of the Linux build
# beside the same ones under Wine, as ratios.
bench-win: build build-win32 build-win64
	@JOBS=$(JOBS) scripts/win-benchmark.sh $(WIN32_BUILD)
	@JOBS=$(JOBS) scripts/win-benchmark.sh $(WIN64_BUILD)
	@scripts/bench-win.sh $(BUILD) $(WIN32_BUILD) $(WIN64_BUILD)

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) $(FUZZ_BUILD) $(TSAN_BUILD) $(WIN32_BUILD) $(WIN64_BUILD) $(PACKAGES)
