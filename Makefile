# The whole set-up is two commands: `make run` and `make test`.
#
# Every top-level target first installs what its whole path needs (tools/install-deps.sh, once,
# with every path named), then builds and runs in a sub-make, so that no build step starts before
# the installer it needs has run and no two installs run at once (`make -j8 run` works as well).
BUILD ?= build
ASAN_BUILD ?= build-asan
WEB ?= build-web
WASM_BUILD := $(WEB)/wasm
SITE := $(WEB)/site
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?= -G Ninja -DHANDSPAN_WERROR=ON
PORT ?= 8080
LAN ?=

INSTALL := tools/install-deps.sh
CONFIGURE := tools/configure.sh
SUB := $(MAKE) --no-print-directory
# A plain `make test` still builds its trees side by side; under `make -jN` the jobs are make's.
PAR = $(if $(filter -j%,$(MAKEFLAGS)),,-j4)

.PHONY: run web demo test test-native test-browser bench bench-web wasm sim clean \
        serve do-web do-test do-test-native do-test-browser do-bench do-bench-web do-wasm \
        sim-build tests-build bench-build asan-build wasm-build FORCE

# --- the top-level targets: install, then build ----------------------------------------------

# The app in the browser: builds what is missing and serves the page (Ctrl-C stops it).
run:
	@$(INSTALL) sim web
	+@$(SUB) serve

# The page as static files in build-web/site, for any static web host.
web:
	@$(INSTALL) sim web
	+@$(SUB) do-web

# The simulator's demo session: only the simulator is built.
demo:
	@$(INSTALL) sim
	+@$(SUB) sim-build
	./$(BUILD)/handspan-sim demo

# Everything, then every test: native (also under AddressSanitizer/UBSan) and in the browser.
test:
	@$(INSTALL) sim test bench web browser fuzz
	+@$(SUB) do-test

test-native:
	@$(INSTALL) sim test bench
	+@$(SUB) do-test-native

test-browser:
	@$(INSTALL) sim web browser
	+@$(SUB) do-test-browser

bench:
	@$(INSTALL) sim bench
	+@$(SUB) do-bench

bench-web:
	@$(INSTALL) sim web browser
	+@$(SUB) do-bench-web

# The app as WebAssembly, checked under node.
wasm:
	@$(INSTALL) web
	+@$(SUB) do-wasm

# Only the simulator.
sim:
	@$(INSTALL) sim
	+@$(SUB) sim-build

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) $(WEB)

# --- what they run (nothing below installs) ---------------------------------------------------

serve: do-web
	@PORT=$(PORT) LAN=$(LAN) node hosts/web/serve.mjs $(SITE)

# The build trees side by side, then the native tests, then the browser's.
do-test:
	+@$(SUB) $(PAR) tests-build asan-build fuzz-build do-web
	+@$(SUB) do-test-native
	+@$(SUB) do-fuzz FUZZ_SECONDS=$(FUZZ_TEST_SECONDS)
	+@$(SUB) do-test-browser

do-test-native: tests-build asan-build
	ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)
	ctest --test-dir $(ASAN_BUILD) --output-on-failure -j $(JOBS)

# The browser tests drive the page in Debian's chromium; they compare with the simulator.
do-test-browser: sim-build do-web
	cd hosts/web && npx tsc --noEmit -p . && npx tsc --noEmit -p tests/unit
	node hosts/web/tests/unit/run.mjs
	node --test hosts/web/tests/node/
	node --test --test-concurrency=1 hosts/web/tests/browser/

do-bench: bench-build
	./$(BUILD)/handspan_bench --benchmark_repetitions=5 --benchmark_report_aggregates_only=true

do-bench-web: do-web
	node bench/web_bench.mjs
	node bench/web_restyle_bench.mjs

do-wasm: wasm-build
	@NODE_PATH=/usr/share/nodejs node hosts/web/wasm/smoke.mjs $(WASM_BUILD) >/dev/null

# The simulator alone builds without the test libraries; a tree configured with the tests keeps
# them (its cache holds the choice).
sim-build:
	@$(CONFIGURE) $(BUILD) $(CMAKE_FLAGS) -DCMAKE_BUILD_TYPE=RelWithDebInfo
	@cmake --build $(BUILD) -j $(JOBS) --target handspan-sim

# (After sim-build, so that the two never configure build/ at once.)
tests-build: sim-build
	@$(CONFIGURE) $(BUILD) $(CMAKE_FLAGS) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DHANDSPAN_TESTS=ON -DHANDSPAN_BENCH=ON
	@cmake --build $(BUILD) -j $(JOBS)

bench-build: sim-build
	@$(CONFIGURE) $(BUILD) $(CMAKE_FLAGS) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DHANDSPAN_BENCH=ON
	@cmake --build $(BUILD) -j $(JOBS) --target handspan_bench

asan-build:
	@$(CONFIGURE) $(ASAN_BUILD) $(CMAKE_FLAGS) -DCMAKE_BUILD_TYPE=Debug -DHANDSPAN_SANITIZE=ON -DHANDSPAN_TESTS=ON
	@cmake --build $(ASAN_BUILD) -j $(JOBS)

# The app as WebAssembly, built by CMake from the same source lists with Debian's Emscripten;
# Ninja rebuilds only what changed.
wasm-build:
	@$(CONFIGURE) --emscripten $(WASM_BUILD) $(CMAKE_FLAGS) -DCMAKE_BUILD_TYPE=Release
	@NODE_PATH=/usr/share/nodejs cmake --build $(WASM_BUILD) -j $(JOBS)

# The clip table as the simulator lists it; rewritten only when it changed, so that a rebuilt
# simulator does not make the sounds again.
$(WEB)/clips.jsonl: sim-build FORCE
	@mkdir -p $(WEB)
	@./$(BUILD)/handspan-sim clips > $@.new
	@if cmp -s $@.new $@; then rm $@.new; else mv $@.new $@; fi

# The voice clips (spoken with espeak-ng) and music tracks (sox), made when the clip table changed.
$(WEB)/sounds/index.json: $(WEB)/clips.jsonl hosts/web/sounds/build.sh
	@hosts/web/sounds/build.sh $(BUILD)/handspan-sim $(WEB)/sounds

WEB_SOURCES := $(shell find hosts/web/src -name '*.ts') hosts/web/index.html hosts/web/style.css \
  hosts/web/build.mjs hosts/web/package-lock.json
$(SITE)/app.js: $(WASM_BUILD)/handspan.wasm $(WEB)/sounds/index.json $(WEB_SOURCES)
	@cd hosts/web && WASM_DIR=$(abspath $(WASM_BUILD)) SOUNDS_DIR=$(abspath $(WEB)/sounds) node build.mjs $(abspath $(SITE))

$(WASM_BUILD)/handspan.wasm: wasm-build
	@:

do-web: $(SITE)/app.js

FORCE:

# --- the fuzz targets (tests/fuzz) ------------------------------------------------------------
# `make fuzz` builds the libFuzzer harnesses with Debian's clang 14 (every library instrumented,
# under AddressSanitizer and UBSan) and runs each for FUZZ_SECONDS, side by side; `make test`
# runs each for a few seconds. What they learn stays in build-fuzz/corpus, what they find in
# build-fuzz/findings.
FUZZ_BUILD ?= build-fuzz
FUZZ_SECONDS ?= 60
FUZZ_TEST_SECONDS ?= 5

.PHONY: fuzz do-fuzz fuzz-build

fuzz:
	@$(INSTALL) sim fuzz
	+@$(SUB) do-fuzz

do-fuzz: fuzz-build
	@tests/fuzz/run.sh $(FUZZ_BUILD) $(FUZZ_SECONDS)

fuzz-build:
	@$(CONFIGURE) $(FUZZ_BUILD) $(CMAKE_FLAGS) -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DCMAKE_CXX_COMPILER=clang++-14 -DHANDSPAN_FUZZ=ON
	@cmake --build $(FUZZ_BUILD) -j $(JOBS) --target fuzzers
