# make run: install what is missing, build, start zorvat on the sample dataset.
# make test: install what is missing, build, run every test (GUI tests under Xvfb).
# make screenshots SHOTS=DIR: every window opened under Xvfb, one PNG each in DIR
# (DPI sets the virtual screen's resolution, 75 unless told).
BUILD ?= build
SHOTS ?= screenshots
DPI ?= 75
JOBS ?= $(shell nproc)
PREFIX ?= /usr/local

.PHONY: all deps build run test screenshots install sanitize clean

all: build

deps:
	sh scripts/install-deps

build: deps
	cmake -S . -B $(BUILD) -DCMAKE_INSTALL_PREFIX=$(PREFIX)
	cmake --build $(BUILD) -j $(JOBS)

run: build
	ZORVAT_HELPDIR=$(CURDIR)/help $(BUILD)/zorvat examples/household.zvd

test: build
	cd $(BUILD) && xvfb-run -a -s "-screen 0 1280x1024x24" ctest --output-on-failure -j $(JOBS)

screenshots: build
	mkdir -p $(SHOTS)
	cd $(BUILD) && ZORVAT_SHOTS=$(abspath $(SHOTS)) ZORVAT_HELPDIR=$(CURDIR)/help xvfb-run -a \
		-s "-screen 0 1280x1024x24 -dpi $(DPI)" ./zorvat_gui_tests --gtest_filter='Screenshots.*'

# The unit tests again under the address and undefined-behaviour sanitizers, then
# the GUI suite (the toolkit's own allocations at exit are not ours to report).
sanitize: deps
	cmake -S . -B $(BUILD)-asan -DZORVAT_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug
	cmake --build $(BUILD)-asan -j $(JOBS) --target zorvat_unit_tests zorvat_gui_tests
	cd $(BUILD)-asan && ctest --output-on-failure -L unit -j $(JOBS)
	cd $(BUILD)-asan && ASAN_OPTIONS=detect_leaks=0 xvfb-run -a -s "-screen 0 1280x1024x24" \
		ctest --output-on-failure -L gui

install: build
	cmake --install $(BUILD)

clean:
	rm -rf $(BUILD) $(BUILD)-asan
