# The two set-up commands of the README are targets of this file.
BUILD ?= build
JOBS ?= $(shell nproc)

.PHONY: deps configure build example test clean

deps:
	@scripts/install-deps.sh

configure: deps
	@cmake -S . -B $(BUILD) -G Ninja >/dev/null

build: configure
	@cmake --build $(BUILD) -j $(JOBS)

# Builds the program alone and runs it on the bundled site: the result is
# in example/public.
example: configure
	@cmake --build $(BUILD) -j $(JOBS) --target vorn
	@$(BUILD)/vorn --source example

test: build
	@ctest --test-dir $(BUILD) -j $(JOBS) --output-on-failure

clean:
	rm -rf $(BUILD)
