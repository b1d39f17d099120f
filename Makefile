# The two set-up commands: `make run` builds and runs the demo, `make test` builds and runs every test.
JOBS ?= $(shell nproc)

.PHONY: run test build fuzz clean

build:
	tools/install-deps.sh build
	cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DQUORVELT_TESTS=OFF
	cmake --build build -j $(JOBS)

run: build
	tools/run-demo.sh build

test:
	tools/install-deps.sh test
	cmake -S . -B build-test -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSANITIZE=address,undefined -DWARNINGS_AS_ERRORS=ON
	cmake --build build-test -j $(JOBS)
	cd build-test && ctest --output-on-failure -j $(JOBS)

clean:
	rm -rf build build-test fuzz-build
