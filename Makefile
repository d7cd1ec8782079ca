# The whole set-up is two commands: `make run` and `make test`.
BUILD ?= build
ASAN_BUILD ?= build-asan
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?= -G Ninja -DHANDSPAN_WERROR=ON

WEB ?= build-web
SITE := $(WEB)/site
PORT ?= 8080
LAN ?=

.PHONY: run web demo test test-native test-browser deps web-deps sim sounds build build-asan bench bench-web wasm clean

# The app in the browser: builds what is missing and serves the page (Ctrl-C stops it).
run: web
	@PORT=$(PORT) LAN=$(LAN) node hosts/web/serve.mjs $(SITE)

# The simulator's demo session.
demo: build
	./$(BUILD)/handspan-sim demo

test: test-native test-browser

test-native: build build-asan
	ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)
	ctest --test-dir $(ASAN_BUILD) --output-on-failure -j $(JOBS)

# The browser tests drive the page in Debian's chromium; they compare with the simulator.
test-browser: build web
	@tools/install-web-deps.sh --browser
	cd hosts/web && npx tsc --noEmit -p . && npx tsc --noEmit -p tests/unit
	node hosts/web/tests/unit/run.mjs
	node --test hosts/web/tests/node/
	node --test --test-concurrency=1 hosts/web/tests/browser/

deps:
	@tools/install-deps.sh

build: deps
	@cmake -S . -B $(BUILD) $(CMAKE_FLAGS) -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
	@cmake --build $(BUILD) -j $(JOBS)

build-asan: deps
	@cmake -S . -B $(ASAN_BUILD) $(CMAKE_FLAGS) -DCMAKE_BUILD_TYPE=Debug -DHANDSPAN_SANITIZE=ON >/dev/null
	@cmake --build $(ASAN_BUILD) -j $(JOBS)

bench: build
	./$(BUILD)/handspan_bench --benchmark_repetitions=5 --benchmark_report_aggregates_only=true

web-deps:
	@tools/install-web-deps.sh

# The app as WebAssembly (Debian's Emscripten), rebuilt when a source changed.
WASM_SOURCES := $(shell find src hosts/common hosts/web/wasm -name '*.cpp' -o -name '*.h' -o -name '*.sh')
$(WEB)/handspan.wasm: $(WASM_SOURCES)
	@hosts/web/wasm/build.sh $(WEB)
wasm: web-deps $(WEB)/handspan.wasm
	@NODE_PATH=/usr/share/nodejs node hosts/web/wasm/smoke.mjs $(WEB) >/dev/null

# Only the simulator (it lists the clips the sounds are made from).
sim: deps
	@cmake -S . -B $(BUILD) $(CMAKE_FLAGS) -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
	@cmake --build $(BUILD) -j $(JOBS) --target handspan-sim

# The voice clips (spoken with espeak-ng) and music tracks (sox), made when the clip table changed.
$(WEB)/sounds/index.json: $(BUILD)/handspan-sim hosts/web/sounds/build.sh
	@hosts/web/sounds/build.sh $(BUILD)/handspan-sim $(WEB)/sounds
sounds: sim web-deps $(WEB)/sounds/index.json

# The page as static files in build-web/site, for any static web host.
WEB_SOURCES := $(shell find hosts/web/src -name '*.ts') hosts/web/index.html hosts/web/style.css hosts/web/build.mjs hosts/web/package-lock.json
$(SITE)/app.js: $(WEB)/handspan.wasm $(WEB)/sounds/index.json $(WEB_SOURCES)
	@cd hosts/web && node build.mjs
web: wasm sounds $(SITE)/app.js

bench-web: web
	@tools/install-web-deps.sh --browser
	node bench/web_bench.mjs

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) $(WEB)
