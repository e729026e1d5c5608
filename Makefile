# make demo   builds, then runs zav on the bundled example
# make gallery  draws one picture of every chart kind into docs/gallery/
# make test   builds and runs every test (Release, then ASan + UBSan), the
#             installed-library host example and the fuzz smoke runs
BUILD      ?= build
ASAN_BUILD ?= build-asan
FUZZ_BUILD ?= build-fuzz
FUZZ_RUNS  ?= 200000
ZAV        := $(BUILD)/tools/zav/zav
EXAMPLE    := examples/sales.tsv

.PHONY: all deps build demo gallery test test-release test-asan test-host fuzz bench clean

all: build

deps:
	@scripts/deps.sh

build: deps
	@cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Release -DZAV_WERROR=ON >/dev/null
	@cmake --build $(BUILD)

demo: build
	@echo "== $(EXAMPLE): sum, average, maximum and minimum of the units (column 4, rows 2 on)"
	@for op in sum avg max min; do printf '%-4s ' $$op; $(ZAV) $$op --rows 2:1000 --cols 4:4 $(EXAMPLE); done
	@echo "== $(EXAMPLE): units by region (column 1) and month (column 2), newest first"
	@$(ZAV) crosstab --row 1 --title 2 --value 4 --rows "North;East;South;West" \
	  --titles "Jan;Feb;Mar;Apr;May;Jun" $(EXAMPLE)
	@if [ -f $(BUILD)/lib/libgswdll.so ]; then \
	  $(ZAV) chart bar --range D2:D13 --labels B --legend 1 --title "Units sold" -o $(BUILD)/demo-bar.png $(EXAMPLE) && \
	  echo "== bar chart of the units of rows 2 to 13: $(BUILD)/demo-bar.png"; \
	else echo "== bar chart: the chart component $(BUILD)/lib/libgswdll.so is not built"; fi

gallery: build
	@scripts/gallery.sh $(BUILD)

test: test-release test-asan test-host fuzz

test-release: build
	@cd $(BUILD) && ctest --output-on-failure -j$$(nproc)

test-asan: deps
	@cmake -S . -B $(ASAN_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DZAV_WERROR=ON \
	  -DZAV_SANITIZE=ON -DZAV_BUILD_BENCH=OFF >/dev/null
	@cmake --build $(ASAN_BUILD)
	@cd $(ASAN_BUILD) && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=halt_on_error=1 \
	  ctest --output-on-failure -j$$(nproc)

test-host: build
	@scripts/host-test.sh $(BUILD)

fuzz: deps
	@cmake -S . -B $(FUZZ_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DZAV_WERROR=ON \
	  -DZAV_BUILD_FUZZ=ON -DZAV_BUILD_TESTS=OFF -DZAV_BUILD_BENCH=OFF >/dev/null
	@cmake --build $(FUZZ_BUILD)
	@scripts/fuzz-smoke.sh $(FUZZ_BUILD) $(FUZZ_RUNS)

bench: build
	@$(BUILD)/bench/zav_bench --benchmark_counters_tabular=true

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) $(FUZZ_BUILD)
