# The whole set-up is two commands: `make run` and `make test`.
BUILD ?= build
ASAN_BUILD ?= build-asan
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?= -G Ninja -DHANDSPAN_WERROR=ON

.PHONY: run test deps build build-asan bench wasm clean

run: build
	./$(BUILD)/handspan-sim demo

test: build build-asan
	ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)
	ctest --test-dir $(ASAN_BUILD) --output-on-failure -j $(JOBS)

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

# The app as WebAssembly (Debian's Emscripten), checked under node.
wasm:
	@dpkg-query -W -f='$${Status}' emscripten 2>/dev/null | grep -q "install ok installed" || \
	  { sudo=""; [ "$$(id -u)" -ne 0 ] && sudo=sudo; $$sudo apt-get install -y -qq --no-install-recommends emscripten node-acorn >/dev/null; }
	@hosts/web/wasm/build.sh build-web
	@NODE_PATH=/usr/share/nodejs node hosts/web/wasm/smoke.mjs build-web

clean:
	rm -rf $(BUILD) $(ASAN_BUILD)
