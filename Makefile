# SPDX-License-Identifier: GPL-3.0-or-later
# One-command set-up on a fresh Debian 12:
#   make run   - install what is missing, build, start the simulator
#   make test  - install what is missing, check the formatting, build natively
#                and to WebAssembly, run every test through CTest, then the
#                sanitizer build's tests (make asan)
#   make asan  - the core, the headless programs and their tests built with
#                AddressSanitizer and UndefinedBehaviorSanitizer in $(ASAN_BUILD),
#                run through CTest; any report fails the test
#   make format-check - names every tracked C/C++ file that .clang-format would change
#   make format - reformats them
#   make wasm  - the core and the headless runner compiled to WebAssembly with
#                emscripten, run by node: $(WASM_BUILD)/src/wasm/vevuza-run.js
#   make install [PREFIX=/usr/local] [DESTDIR=...] - build and install
#   make package - build and make a Debian package (vevuza_VERSION_ARCH.deb) in $(BUILD)
#   make bench - build and run the benchmarks, then compare each figure with its
#                budget (bench/budgets.txt); fails when one is over
#   make wasm-bench - the full-palette tick timed natively and under node
#   make web-budgets - the browser edition against its budgets (size, load time,
#                CPU while running, the tick under node): bench/web_budgets.mjs
#   make web-deps - the page's tools (TypeScript, esbuild, playwright-core) as
#                src/web/package-lock.json pins them
#   make web   - the browser edition as a folder of static files: $(WEB_BUILD)
#   make web-serve [WEB_PORT=8000] - make web, then serve it on 127.0.0.1
#   make fuzz [FUZZ_SECONDS=60] - build the fuzz targets with clang and run each
BUILD ?= build
WASM_BUILD ?= build-wasm
ASAN_BUILD ?= build-asan
JOBS  ?= 2
CMAKE_FLAGS ?=
PREFIX ?= /usr/local
WEB_BUILD ?= build-web
WEB_PORT ?= 8000

.PHONY: all deps configure build run test asan install package bench soak fuzz clean format \
	format-check wasm wasm-bench web-deps web web-serve web-budgets

all: build

deps:
	@./scripts/install-deps.sh

web-deps:
	@./scripts/web-deps.sh

$(BUILD)/build.ninja:
	cmake -S . -B $(BUILD) -G Ninja -DVEVUZA_WASM_BUILD_DIR=$(abspath $(WASM_BUILD)) $(CMAKE_FLAGS)

configure: deps $(BUILD)/build.ninja

build: configure
	cmake --build $(BUILD) -j $(JOBS)

run: build
	./$(BUILD)/src/app/vevuza

# emscripten's linker runs Debian's node modules.
EMCC_ENV = NODE_PATH=/usr/share/nodejs

$(WASM_BUILD)/build.ninja:
	$(EMCC_ENV) emcmake cmake -S . -B $(WASM_BUILD) -G Ninja

wasm: deps $(WASM_BUILD)/build.ninja
	$(EMCC_ENV) cmake --build $(WASM_BUILD) -j $(JOBS)

# The page's engine comes from the WebAssembly build; the page itself is
# bundled by the tools web-deps installs.
web: wasm web-deps
	node src/web/build.mjs --app --minify --engine $(WASM_BUILD)/src/web/engine --outdir $(WEB_BUILD)

web-serve: web
	@echo "The browser edition: http://127.0.0.1:$(WEB_PORT)/ (Ctrl+C stops it)"
	python3 -m http.server $(WEB_PORT) --bind 127.0.0.1 --directory $(WEB_BUILD)

test: format-check build wasm
	ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)
	$(MAKE) --no-print-directory asan

# -O1 keeps the instrumented tests quick and their stack traces readable; the
# assertions stay on. The window is left out: its tests drive Qt's widgets more
# than our code. ccache, where installed, keeps rebuilds of this second tree cheap.
CCACHE := $(shell command -v ccache 2>/dev/null)
$(ASAN_BUILD)/build.ninja:
	cmake -S . -B $(ASAN_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Debug "-DCMAKE_CXX_FLAGS_DEBUG=-O1 -g" \
	      -DVEVUZA_SANITIZE=ON -DVEVUZA_BUILD_WINDOW=OFF \
	      $(if $(CCACHE),-DCMAKE_CXX_COMPILER_LAUNCHER=$(CCACHE))

asan: deps $(ASAN_BUILD)/build.ninja
	cmake --build $(ASAN_BUILD) -j $(JOBS)
	ctest --test-dir $(ASAN_BUILD) --output-on-failure -j $(JOBS)

install: build
	DESTDIR="$(DESTDIR)" cmake --install $(BUILD) --prefix "$(PREFIX)" --strip

package: build
	cd $(BUILD) && cpack -G DEB

bench: deps
	cmake -S . -B $(BUILD)-bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DVEVUZA_BUILD_BENCH=ON -DVEVUZA_BUILD_TESTS=OFF
	cmake --build $(BUILD)-bench -j $(JOBS)
	@rm -rf $(BUILD)-bench/results; mkdir -p $(BUILD)-bench/results
	@for b in $(BUILD)-bench/bench/bench_*; do [ -f "$$b" ] && [ -x "$$b" ] || continue; echo "== $$b"; \
	    QT_QPA_PLATFORM=offscreen "$$b" --benchmark_repetitions=5 --benchmark_report_aggregates_only=true \
	        --benchmark_out=$(BUILD)-bench/results/$$(basename $$b).json --benchmark_out_format=json || exit 1; done
	@cmake -DRESULTS=$(BUILD)-bench/results -P bench/check_budgets.cmake

# The same timing main natively and under node, figures side by side.
wasm-bench: wasm
	cmake -S . -B $(BUILD)-bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DVEVUZA_BUILD_BENCH=ON -DVEVUZA_BUILD_TESTS=OFF
	cmake --build $(BUILD)-bench -j $(JOBS) --target tick_timing
	@echo "== native"; ./$(BUILD)-bench/bench/tick_timing
	@echo "== node $$(node --version)"; node $(WASM_BUILD)/src/wasm/tick_timing.js

# The browser edition's budgets, over the folder make web builds.
web-budgets: web
	cmake -S . -B $(BUILD)-bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DVEVUZA_BUILD_BENCH=ON -DVEVUZA_BUILD_TESTS=OFF
	cmake --build $(BUILD)-bench -j $(JOBS) --target tick_timing
	node bench/web_budgets.mjs --web $(WEB_BUILD) --tick-native $(BUILD)-bench/bench/tick_timing \
	    --tick-node $(WASM_BUILD)/src/wasm/tick_timing.js

# Long runs measuring memory: one simulated hour headless, the window for
# SOAK_SECONDS of wall time.
SOAK_SECONDS ?= 600
soak: deps
	cmake -S . -B $(BUILD)-bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DVEVUZA_BUILD_BENCH=ON -DVEVUZA_BUILD_TESTS=OFF
	cmake --build $(BUILD)-bench -j $(JOBS) --target soak_headless soak_ui_window
	./$(BUILD)-bench/bench/soak_headless
	QT_QPA_PLATFORM=offscreen ./$(BUILD)-bench/bench/soak_ui_window --seconds=$(SOAK_SECONDS)

# make fuzz FUZZ_SECONDS=600
FUZZ_SECONDS ?= 60
fuzz: deps
	cmake -S . -B $(BUILD)-fuzz -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	      -DVEVUZA_BUILD_FUZZ=ON -DVEVUZA_BUILD_TESTS=OFF -DVEVUZA_BUILD_GUI=OFF
	cmake --build $(BUILD)-fuzz -j $(JOBS)
	@for f in $(BUILD)-fuzz/tests/fuzz/fuzz_*; do [ -f "$$f" ] && [ -x "$$f" ] || continue; n=$$(basename $$f); \
	    mkdir -p $(BUILD)-fuzz/corpus/$$n $(BUILD)-fuzz/artifacts/$$n; echo "== $$f"; \
	    dict=""; [ -f tests/fuzz/$$n.dict ] && dict="-dict=tests/fuzz/$$n.dict"; \
	    "$$f" -max_total_time=$(FUZZ_SECONDS) -timeout=10 -print_final_stats=1 $$dict \
	        -artifact_prefix=$(BUILD)-fuzz/artifacts/$$n/ \
	        $(BUILD)-fuzz/corpus/$$n tests/fuzz/seeds/$$n </dev/null || exit 1; done

format:
	@./scripts/format.sh

format-check:
	@./scripts/format.sh --check

clean:
	rm -rf $(BUILD) $(BUILD)-bench $(BUILD)-fuzz $(WASM_BUILD) $(ASAN_BUILD) $(WEB_BUILD)
