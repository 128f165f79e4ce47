# Two commands set everything up on a fresh Debian 12 machine: `make run` and `make test`.
SHELL := /bin/bash
JOBS ?= $(shell nproc)
BUILD := build

.PHONY: run test build deps-build deps-test art

deps-build:
	@scripts/install-deps build

deps-test:
	@scripts/install-deps test

build: deps-build
	@cmake --preset default >/dev/null
	@cmake --build --preset default -j $(JOBS)

# 900 ticks of the default seed: the walk-in, two paddle-outs and rides with turns, and a
# wipe-out to the right from tick 606 on.
run: build
	@mkdir -p out
	@$(BUILD)/src/platform/headless/nagiroo-render --size 640x480 --mode 2 --ticks 900 --gif out/nagiroo.gif
	@echo "wrote $(CURDIR)/out/nagiroo.gif"

test: deps-test
	@cmake --preset default >/dev/null
	@cmake --build --preset default -j $(JOBS)
	@ctest --preset default -j $(JOBS)

# Redraws every picture in assets/ and the enlarged views in docs/art/.
art: deps-build
	@cmake --preset default >/dev/null
	@cmake --build --preset default --target nagiroo-art-generator -j $(JOBS)
	@$(BUILD)/tools/art_generator/nagiroo-art-generator --assets assets --docs docs/art
	@echo "wrote $(CURDIR)/assets and $(CURDIR)/docs/art"
