# The two set-up commands: `make run` builds and runs the demo, `make test` builds and runs every test.
JOBS ?= $(shell nproc)

FUZZ_RUNS ?= 1000000

.PHONY: run test build fuzz clean web web-run format

build:
	tools/install-deps.sh build
	cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DQUORVELT_TESTS=OFF
	cmake --build build -j $(JOBS)

run: build
	tools/run-demo.sh build

test:
	tools/install-deps.sh test
	tools/format.sh --check
	cmake -S . -B build-test -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSANITIZE=address,undefined -DWARNINGS_AS_ERRORS=ON
	cmake --build build-test -j $(JOBS)
	# Each test binary once whole as well, as a developer runs it: no test may lean on running alone.
	for binary in build-test/tests/*_tests; do SDL_AUDIODRIVER=dummy $$binary --gtest_brief=1 || exit 1; done
	cd build-test && ctest --output-on-failure -j $(JOBS)

# Applies .clang-format to every C++ source; `make test` fails when one has drifted.
format:
	tools/install-deps.sh format
	tools/format.sh

# The demo as a web page in build-web/site/, and a local server for it.
web:
	tools/install-deps.sh web
	tools/web/build.sh build-web

web-run: web
	tools/web/serve.sh build-web/site

# libFuzzer targets under clang, each run for FUZZ_RUNS executions from its seed corpus.
fuzz:
	tools/install-deps.sh fuzz
	CC=clang-14 CXX=clang++-14 cmake -S . -B fuzz-build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUORVELT_TESTS=OFF \
	  -DQUORVELT_FUZZ=ON -DSANITIZE=address,undefined
	cmake --build fuzz-build -j $(JOBS)
	tools/fuzz/run.sh fuzz-build $(FUZZ_RUNS)

clean:
	rm -rf build build-test fuzz-build
