# The two commands: `make run` and `make test`. Also `make bench` and `make fuzz`.
JOBS ?= $(shell nproc)
FUZZ_SECONDS ?= 30

.PHONY: deps run test bench fuzz tsan clean

deps:
	@./scripts/install-deps.sh

run: deps
	cmake --preset release
	cmake --build --preset release --target orvane_runtime
	./build/release/main/orvane_runtime

test: deps
	cmake --preset dev
	cmake --build --preset dev -j $(JOBS)
	ctest --test-dir build/dev -j $(JOBS) --output-on-failure --timeout 300

bench: deps
	cmake --preset release
	cmake --build --preset release -j $(JOBS)
	./scripts/run-benchmarks.sh build/release

fuzz: deps
	cmake --preset fuzz
	cmake --build --preset fuzz -j $(JOBS)
	./scripts/run-fuzzers.sh build/fuzz $(FUZZ_SECONDS)

tsan: deps
	cmake --preset tsan
	cmake --build --preset tsan -j $(JOBS)
	ctest --test-dir build/tsan -j $(JOBS) --output-on-failure --timeout 300 -L threads

clean:
	rm -rf build
