// The page around the web front end: the canvas the saver runs in, the settings form, the
// desktop picture, and the page's events handed to the front end (front_end.cpp). The saver's
// rules (what ends it, the ticks, how stored settings read) are the front end's, not the page's.
//
// Address parameters:
//   ?seed=N       fixes the random numbers, as NAGIROO_SEED=N does for the native saver
//   ?size=WxH     a canvas of W x H pixels, whatever the window's size
//   ?ticks=manual runs start without a timer: window.nagiroo.step(n) delivers n ticks
// and, for a kiosk, the settings of this visit in place of the stored ones (the form shows
// them; a change made in it is stored as usual):
//   ?mode=M       the background: 0 black, 1 the desktop left as is, 2 wiped out
//   ?speed=MS     a step every MS ms (the speed bar's range)
//   ?mouse=0|1    1: mouse moves do not end a run
//   ?scale=S      the bear's scale, 1 to 8; 0 as the density asks
//   ?idle=N       start a run after N minutes without input (0: never)
//   ?start=window|fullscreen  start a run as soon as the page is ready (full screen where
//                 the browser allows it without a click, as in its kiosk mode)
//
// window.nagiroo, for tests and benchmarks:
//   ready              a promise, resolved once the page can start a run
//   start()            starts a run in the window, as the Start button does; returns true
//                      while it runs
//   step(n)            n ticks of the saver's timer at once (no timer involved), n a whole
//                      number from 0 to 2^31-1 (else a RangeError); returns true while the
//                      run goes on. With ?ticks=manual, after start(), the
//                      canvas then holds the frame that nagiroo-render draws for tick n
//   running()          whether a run goes on
//   ticks()            the ticks the page's timer has delivered to the run so far
//   stop()             ends the run as leaving full screen does
//   picture()          the desktop picture's {width, height}, or null
//   canvas             the canvas element
//   previewing()       whether the form's preview runs
//   stepPreview(n)     n ticks of the preview at once, as step(n); with ?ticks=manual the
//                      preview has no timer and nagiroo.preview then holds nagiroo-render's
//                      frame n at the preview's size
//   preview            the preview's canvas
//
// Emscripten's minifier mishandles shorthand properties and destructuring: every property here
// is written out in full.
var nagirooPage = (function () {
  "use strict";
  const texts = nagirooTexts;
  const params = new URLSearchParams(location.search);
  const manualTicks = params.get("ticks") === "manual";
  const seedText = params.get("seed") || "";
  const kMostPixels = 32767;  // the saver's screen is held in 16 bits
  const kMostTicksAStep = 2147483647;  // what the front end's count (an int) holds
  let mostPagePixels = 0;  // the most pixels a canvas or a picture may have in all
  let canvas = null;
  let context = null;
  let timer = 0;
  let wakeLock = null;  // the screen's, while a run holds it
  let running = false;
  let runFullScreen = false;
  let focusBeforeRun = null;
  let lastPointer = null;
  let fixedSize = null;
  let addressProblem = "";  // the line a bad ?size= leaves, shown until the page is left
  let picture = null;  // {width, height, name}
  const keptForTheVisit = new Map();  // the settings the storage refused, by key
  const kIdleKey = "idle minutes";  // the page's own setting, beside the saver's
  const kMostIdleMinutes = 1440;
  let idleTimer = 0;
  let readyResolve;
  const ready = new Promise((resolve) => (readyResolve = resolve));

  // The named text of page_words.js in the page's language, with its values filled in.
  const say = texts.say;
  const byId = (id) => document.getElementById(id);
  // The status line: the named text, or only what the address got wrong.
  function tell(name, values) {
    byId("status").textContent = [addressProblem, name ? say(name, values) : ""].filter(Boolean).join(" ");
  }

  function readFixedSize() {
    const text = params.get("size");
    if (text === null) return null;
    const match = /^(\d{1,5})x(\d{1,5})$/.exec(text);
    const width = match ? Number(match[1]) : 0;
    const height = match ? Number(match[2]) : 0;
    if (width < 1 || height < 1 || width > kMostPixels || height > kMostPixels) {
      sayOfTheAddress(say("badSize", { most: kMostPixels }));
      return null;
    }
    if (!fitsThePage(width, height)) {
      sayOfTheAddress(say("sizeTooMany", { width: width, height: height, most: mostPagePixels }));
      return null;
    }
    return { width: width, height: height };
  }

  // The settings the address gives: each, when it is a whole number in its range, is the
  // visit's (kept as a refused store is kept, and read before storage); a bad one is said.
  function readAddressSettings() {
    const settings = [
      { name: "mode", key: "kage mode", least: 0, most: 2 },
      { name: "speed", key: "tiko speed", least: _nagiroo_setting_limit(0), most: _nagiroo_setting_limit(1) },
      { name: "mouse", key: "mouse mode", least: 0, most: 1 },
      { name: "scale", key: "bear scale", least: 0, most: _nagiroo_setting_limit(3) },
      { name: "idle", key: kIdleKey, least: 0, most: kMostIdleMinutes },
    ];
    for (const setting of settings) {
      const text = params.get(setting.name);
      if (text === null) continue;
      const value = /^\d{1,5}$/.test(text) ? Number(text) : -1;
      if (value < setting.least || value > setting.most) {
        sayOfTheAddress(say("badSetting", { name: setting.name, least: setting.least, most: setting.most }));
      } else {
        keptForTheVisit.set(setting.key, String(value));
      }
    }
    const start = params.get("start");
    if (start !== null && start !== "window" && start !== "fullscreen") {
      sayOfTheAddress(say("badStart"));
      return null;
    }
    return start;
  }

  function sayOfTheAddress(line) {
    addressProblem = [addressProblem, line].filter(Boolean).join(" ");
  }

  function fitsThePage(width, height) {
    return width * height <= mostPagePixels;
  }

  // The canvas in device pixels, and the density it is seen at.
  function screenSize() {
    const ratio = window.devicePixelRatio || 1;
    if (fixedSize) return { width: fixedSize.width, height: fixedSize.height, dpi: 96 * ratio };
    return {
      width: Math.min(kMostPixels, Math.max(1, Math.round(window.innerWidth * ratio))),
      height: Math.min(kMostPixels, Math.max(1, Math.round(window.innerHeight * ratio))),
      dpi: 96 * ratio,
    };
  }

  function sizeCanvas(size) {
    const ratio = window.devicePixelRatio || 1;
    canvas.width = size.width;
    canvas.height = size.height;
    canvas.style.width = size.width / ratio + "px";
    canvas.style.height = size.height / ratio + "px";
    context = canvas.getContext("2d", { alpha: false });
  }

  // --- The settings form ---
  // The stored settings as the saver reads them, each held as the form's controls hold it (the
  // front end converts them, as for the native dialog).
  function storedSettings() {
    return {
      mouseMode: _nagiroo_form_setting(0),
      speed: _nagiroo_form_setting(1),
      backgroundMode: _nagiroo_form_setting(2),
      bearScale: _nagiroo_form_setting(3),
    };
  }

  function showSettings() {
    const stored = storedSettings();
    const speed = byId("speed");
    speed.value = String(stored.speed);
    showSpeed();
    byId("mouse").checked = stored.mouseMode === 1;
    // As in the dialog: black is "Show desktop" unticked, and the option chosen before stays
    // chosen for when it is ticked again ("Wipe it out" when the page opens over black).
    const mode = stored.backgroundMode;
    byId("show-desktop").checked = mode !== 0;
    const desktop = byId("background-desktop");
    const wipeOut = byId("background-wipeOut");
    if (mode === 1) desktop.checked = true;
    else if (mode === 2 || !desktop.checked) wipeOut.checked = true;
    showBackgroundChoices();
    byId("bear-scale").value = String(stored.bearScale);
    byId("idle-minutes").value = String(idleMinutes());
    showPicture();
  }

  // The speed under its bar, and as a screen reader says the bar's value.
  function showSpeed() {
    const text = say("speedValue", { ms: byId("speed").value });
    byId("speed-value").textContent = text;
    byId("speed").setAttribute("aria-valuetext", text);
  }

  // "Leave it as is" and "Wipe it out" choose only while "Show desktop" is ticked.
  function showBackgroundChoices() {
    const shown = byId("show-desktop").checked;
    for (const id of ["background-desktop", "background-wipeOut"]) byId(id).disabled = !shown;
  }

  // "Start after N minutes without input": 0, never, unless a whole number is stored.
  function idleMinutes() {
    const text = readStorage(kIdleKey);
    const minutes = text !== null && /^\d{1,5}$/.test(text) ? Number(text) : 0;
    return minutes <= kMostIdleMinutes ? minutes : 0;
  }

  function storeIdleMinutes() {
    const text = byId("idle-minutes").value;
    const minutes = /^\d{1,5}$/.test(text) ? Math.min(Number(text), kMostIdleMinutes) : 0;
    tell(writeStorage(kIdleKey, String(minutes)) ? "" : "notSaved");
    showSettings();
    watchForIdle();
  }

  // While the form shows, and the page is seen, a run starts after the minutes without input;
  // every input, and every showing of the form, begins the wait again.
  function watchForIdle() {
    clearTimeout(idleTimer);
    idleTimer = 0;
    const minutes = idleMinutes();
    if (running || minutes === 0 || document.visibilityState === "hidden") return;
    idleTimer = setTimeout(() => {
      idleTimer = 0;
      startRun(false);
    }, minutes * 60000);
  }

  function storeSettings() {
    const mode = !byId("show-desktop").checked ? 0 : byId("background-desktop").checked ? 1 : 2;
    const saved = _nagiroo_store_settings(
      byId("mouse").checked ? 1 : 0,
      Number(byId("speed").value),
      mode,
      Number(byId("bear-scale").value)
    );
    tell(saved ? "" : "notSaved");
    showSettings();
    startPreview();
  }

  function buildForm() {
    const speed = byId("speed");
    speed.min = String(_nagiroo_setting_limit(0));
    speed.max = String(_nagiroo_setting_limit(1));
    speed.step = "1";
    const scale = byId("bear-scale");
    const automatic = document.createElement("option");
    automatic.value = "0";
    scale.append(automatic);
    for (let times = 1; times <= _nagiroo_setting_limit(3); ++times) {
      const option = document.createElement("option");
      option.value = String(times);
      option.textContent = say("scaleTimes", { scale: times });
      scale.append(option);
    }
    showAutomaticScale();
    speed.addEventListener("input", showSpeed);
    for (const id of ["speed", "mouse", "bear-scale", "show-desktop", "background-desktop", "background-wipeOut"]) {
      byId(id).addEventListener("change", storeSettings);
    }
    byId("picture-file").addEventListener("change", (event) => {
      const file = event.target.files && event.target.files[0];
      if (file) choosePictureFile(file);
    });
    byId("choose-file").addEventListener("click", () => byId("picture-file").click());
    byId("capture").addEventListener("click", captureScreen);
    byId("idle-minutes").max = String(kMostIdleMinutes);
    byId("idle-minutes").addEventListener("change", storeIdleMinutes);
    for (const type of ["keydown", "pointerdown", "pointermove", "wheel"]) {
      window.addEventListener(type, () => !running && watchForIdle(), { capture: true, passive: true });
    }
    byId("start").addEventListener("click", () => startRun(false));
    byId("full-screen").addEventListener("click", () => startRun(true));
    window.addEventListener("resize", windowResized);
    document.addEventListener("fullscreenchange", fullScreenChanged);
    document.addEventListener("visibilitychange", visibilityChanged);
    showSettings();
  }

  function showAutomaticScale() {
    const scale = _nagiroo_scale_for_dpi(96 * (window.devicePixelRatio || 1));
    byId("bear-scale").options[0].textContent = say("scaleAutomatic", { scale: scale });
  }

  // --- The desktop picture ---
  function showPicture() {
    byId("picture-state").textContent = picture
      ? say("pictureTaken", { name: picture.name, width: picture.width, height: picture.height })
      : say("noPicture");
  }

  // Returns whether the picture was taken; if not, the one held before stays and the status
  // line says why.
  function takePicture(pixels, width, height, name) {
    const buffer = _nagiroo_desktop_buffer(width, height);
    if (buffer) HEAPU8.set(pixels, buffer);
    if (!buffer || !_nagiroo_desktop_taken()) {
      if (_nagiroo_out_of_memory()) tell("noMemory", { width: width, height: height });
      else tell("pictureTooMany", { name: name, width: width, height: height, most: mostPagePixels });
      return false;
    }
    picture = { width: width, height: height, name: name };
    tell("");
    showPicture();
    startPreview();
    return true;
  }

  // The pixels of an image source as they are, without colour management.
  function pixelsOf(source, width, height) {
    const scratch = document.createElement("canvas");
    scratch.width = width;
    scratch.height = height;
    const drawing = scratch.getContext("2d", { willReadFrequently: true });
    drawing.drawImage(source, 0, 0);
    return drawing.getImageData(0, 0, width, height).data;
  }

  async function choosePictureFile(file) {
    let bitmap;
    try {
      bitmap = await createImageBitmap(file, { colorSpaceConversion: "none", premultiplyAlpha: "none" });
    } catch (error) {
      tell("pictureUnreadable", { name: file.name });
      return;
    }
    const width = bitmap.width;
    const height = bitmap.height;
    try {
      if (width > kMostPixels || height > kMostPixels) {
        tell("pictureTooLarge", { name: file.name, width: width, height: height, most: kMostPixels });
      } else if (!fitsThePage(width, height)) {
        tell("pictureTooMany", { name: file.name, width: width, height: height, most: mostPagePixels });
      } else {
        takePicture(pixelsOf(bitmap, width, height), width, height, file.name);
      }
    } finally {
      bitmap.close();
    }
  }

  async function captureScreen() {
    if (!navigator.mediaDevices || !navigator.mediaDevices.getDisplayMedia) {
      tell("noCapture");
      return;
    }
    let stream;
    try {
      stream = await navigator.mediaDevices.getDisplayMedia({ video: true, audio: false });
    } catch (error) {
      tell("captureRefused");
      return;
    }
    try {
      const video = document.createElement("video");
      video.muted = true;
      video.srcObject = stream;
      await video.play();
      if (video.requestVideoFrameCallback) await new Promise((done) => video.requestVideoFrameCallback(done));
      const width = Math.min(video.videoWidth, kMostPixels);
      const height = Math.min(video.videoHeight, kMostPixels);
      if (width < 1 || height < 1) throw new Error("no frame");
      const name = say("screenFrame");
      if (!fitsThePage(width, height)) {
        tell("pictureTooMany", { name: name, width: width, height: height, most: mostPagePixels });
      } else {
        takePicture(pixelsOf(video, width, height), width, height, name);
      }
    } catch (error) {
      tell("captureRefused");
    } finally {
      for (const track of stream.getTracks()) track.stop();
    }
  }

  // --- The preview: a second run in the form, at the form's settings ---
  const kPreviewWidth = 256;  // CSS pixels
  const kPreviewHeight = 160;
  let previewCanvas = null;
  let previewContext = null;
  let previewTimer = 0;
  let previewing = false;

  // Starts it afresh, as the settings and the picture now are; none while a run goes on.
  function startPreview() {
    stopPreview();
    if (running) return;
    const ratio = window.devicePixelRatio || 1;
    previewCanvas.width = Math.round(kPreviewWidth * ratio);
    previewCanvas.height = Math.round(kPreviewHeight * ratio);
    previewContext = previewCanvas.getContext("2d", { alpha: false });
    previewing = Module.ccall("nagiroo_preview_start", "number", ["number", "number", "number", "string"],
                              [previewCanvas.width, previewCanvas.height, 96 * ratio, seedText]) === 1;
    if (previewing && !manualTicks) servePreview();
  }

  // As the run's timer: no timer while the page is hidden.
  function servePreview() {
    clearTimeout(previewTimer);
    previewTimer = 0;
    const wait = _nagiroo_preview_serve_timer();
    if (wait < 0) previewing = false;
    if (!previewing || document.visibilityState === "hidden") return;
    previewTimer = setTimeout(servePreview, Math.ceil(wait));
  }

  function stopPreview() {
    clearTimeout(previewTimer);
    previewTimer = 0;
    if (previewing) _nagiroo_preview_stop();
    previewing = false;
  }

  // --- A run ---
  // A hidden page arms no timer: nothing is seen, nothing is spent.
  function startTimer(wait) {
    clearTimeout(timer);
    timer = 0;
    if (manualTicks || !running || wait < 0 || document.visibilityState === "hidden") return;
    timer = setTimeout(serveTimer, Math.ceil(wait));
  }

  function serveTimer() {
    timer = 0;
    const wait = _nagiroo_serve_timer();
    if (wait < 0) runEnded();
    else startTimer(wait);
  }

  function pointerMoved(event) {
    if (!running) return;
    const ratio = window.devicePixelRatio || 1;
    let dx = event.movementX || 0;
    let dy = event.movementY || 0;
    if (dx === 0 && dy === 0 && lastPointer) {
      dx = event.clientX - lastPointer.x;
      dy = event.clientY - lastPointer.y;
    }
    lastPointer = { x: event.clientX, y: event.clientY };
    dx = Math.round(dx * ratio);
    dy = Math.round(dy * ratio);
    if ((dx !== 0 || dy !== 0) && !_nagiroo_pointer_moved(dx, dy)) runEnded();
  }
  // The input that ends a run goes no further: its key or click does not reach the form that
  // shows again under it (on the Start button it would start the next run).
  function keyPressed(event) {
    if (!running || _nagiroo_key_pressed()) return;
    event.preventDefault();
    runEnded();
  }
  function clicked(event) {
    if (!running || _nagiroo_clicked()) return;
    if (event.type === "pointerdown") {
      event.preventDefault();
      swallowTheRestOfTheClick();
    }
    runEnded();
  }
  const clickEvents = ["mousedown", "mouseup", "click"];
  function swallow(event) {
    event.preventDefault();
    event.stopPropagation();
  }
  function swallowTheRestOfTheClick() {
    for (const type of clickEvents) window.addEventListener(type, swallow, true);
    const next = () => {
      for (const type of clickEvents) window.removeEventListener(type, swallow, true);
    };
    window.addEventListener("pointerdown", next, { capture: true, once: true });
  }

  // The screen stays awake while a run is seen. A browser without the Screen Wake Lock API, or
  // one that refuses the lock, lets the run go on without it.
  function holdScreenAwake() {
    if (!running || document.visibilityState === "hidden" || !navigator.wakeLock) return;
    navigator.wakeLock.request("screen").then(
      (lock) => {
        if (running) wakeLock = lock;
        else lock.release().catch(() => {});
      },
      () => {}
    );
  }

  function letScreenSleep() {
    if (wakeLock) wakeLock.release().catch(() => {});
    wakeLock = null;
  }

  // Hidden, the run stops its timer (the browser lets go of the wake lock itself); shown
  // again, it takes the lock again and goes on with one late tick, however long it was away.
  function visibilityChanged() {
    if (!running) {
      watchForIdle();
      if (document.visibilityState === "hidden") clearTimeout(previewTimer);
      else if (previewing && !manualTicks) servePreview();
      return;
    }
    startTimer(-1);
    if (document.visibilityState === "hidden") return;
    holdScreenAwake();
    if (!manualTicks) serveTimer();
  }

  function listen(on) {
    const change = on ? "addEventListener" : "removeEventListener";
    window[change]("keydown", keyPressed, true);
    window[change]("pointerdown", clicked, true);
    window[change]("pointermove", pointerMoved, true);
    // The wheel is a button of the mouse: it ends a run as a click does.
    window[change]("wheel", clicked, { capture: true, passive: true });
  }

  async function startRun(fullScreen) {
    if (running) return running;
    clearTimeout(idleTimer);
    idleTimer = 0;
    stopPreview();
    tell("");
    runFullScreen = false;
    focusBeforeRun = document.activeElement;
    const notices = [];
    if (fullScreen) {
      try {
        await document.documentElement.requestFullscreen({ navigationUI: "hide" });
        runFullScreen = true;
        // The window takes its full-screen size in a frame or two.
        await new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(done)));
      } catch (error) {
        tell("noFullScreen");
        notices.push(say("noFullScreen"));
      }
    }
    const size = screenSize();
    if (!fitsThePage(size.width, size.height)) {
      if (runFullScreen && document.fullscreenElement) document.exitFullscreen().catch(() => {});
      runFullScreen = false;
      tell("screenTooMany", { width: size.width, height: size.height, most: mostPagePixels });
      return false;
    }
    sizeCanvas(size);
    document.body.classList.add("running");
    const mode = _nagiroo_stored_setting(2);
    if ((mode === 1 || mode === 2) && !picture) notices.push(say("blackWithoutPicture"));
    byId("notice").textContent = notices.join(" ");
    const result = Module.ccall("nagiroo_start", "number", ["number", "number", "number", "string"],
                                [size.width, size.height, size.dpi, seedText]);
    if (result !== 1) {
      if (result === 2) runEnded("badSeed");
      else if (result === 4) runEnded("screenTooMany", { width: size.width, height: size.height, most: mostPagePixels });
      else runEnded();
      return false;
    }
    running = true;
    lastPointer = null;
    listen(true);
    // With ?ticks=manual only nagiroo.step() ticks: serving the timer here would run a tick
    // whenever the start took longer than the first interval.
    if (!manualTicks) startTimer(_nagiroo_serve_timer());
    holdScreenAwake();
    return true;
  }

  // The run is over (the saver ended, failed or was stopped): the page leaves full screen and
  // shows the form again, and says `why` (a named text with its values) or why it failed.
  function runEnded(why, values) {
    running = false;
    clearTimeout(timer);
    timer = 0;
    listen(false);
    letScreenSleep();
    const reason = UTF8ToString(_nagiroo_error());
    const memory = _nagiroo_out_of_memory() ? { width: canvas.width, height: canvas.height } : null;
    document.body.classList.remove("running");
    canvas.width = 1;
    canvas.height = 1;
    if (runFullScreen && document.fullscreenElement) document.exitFullscreen().catch(() => {});
    runFullScreen = false;
    if (why) tell(why, values);
    else if (memory) tell("noMemory", memory);
    else if (reason) tell("failed", { reason: reason });
    showSettings();
    // The keys go back to the control that started the run.
    if (focusBeforeRun && document.contains(focusBeforeRun)) focusBeforeRun.focus();
    focusBeforeRun = null;
    watchForIdle();
    startPreview();
  }

  function stopRun() {
    if (!running) return;
    _nagiroo_stop();
    runEnded();
  }

  function windowResized() {
    showAutomaticScale();
    if (!running || fixedSize) return;
    const size = screenSize();
    if (size.width === canvas.width && size.height === canvas.height) return;
    if (!fitsThePage(size.width, size.height)) {
      _nagiroo_page_resized(size.width, size.height, size.dpi);  // ends the run
      runEnded("screenTooMany", { width: size.width, height: size.height, most: mostPagePixels });
      return;
    }
    sizeCanvas(size);
    if (!_nagiroo_page_resized(size.width, size.height, size.dpi)) runEnded();
  }

  function fullScreenChanged() {
    if (running && runFullScreen && !document.fullscreenElement) stopRun();
  }

  function runtimeReady() {
    canvas = byId("saver");
    mostPagePixels = _nagiroo_setting_limit(4);
    fixedSize = readFixedSize();
    const startFromAddress = readAddressSettings();
    buildForm();
    tell("");
    watchForIdle();
    previewCanvas = byId("preview");
    previewCanvas.style.width = kPreviewWidth + "px";
    previewCanvas.style.height = kPreviewHeight + "px";
    startPreview();
    if (startFromAddress) startRun(startFromAddress === "fullscreen");
    window.nagiroo = {
      ready: ready,
      start: () => startRun(false),
      step: (ticks) => {
        // A count the front end cannot hold would wrap around, and deliver nothing.
        if (!Number.isInteger(ticks) || ticks < 0 || ticks > kMostTicksAStep) {
          throw new RangeError("step() takes a whole number of ticks from 0 to " + kMostTicksAStep + ", not " + ticks);
        }
        const going = _nagiroo_step(ticks) === 1;
        if (!going && running) runEnded();
        return going;
      },
      running: () => running,
      previewing: () => previewing,
      stepPreview: (ticks) => _nagiroo_preview_step(ticks) === 1,
      ticks: () => _nagiroo_timer_ticks(),
      stop: stopRun,
      picture: () => (picture ? { width: picture.width, height: picture.height } : null),
      canvas: canvas,
      preview: byId("preview"),
    };
    readyResolve();
  }

  // A value the storage refused, or the address gave, is kept for the rest of the visit: the
  // settings still change, and the runs of this visit use them.
  function readStorage(key) {
    if (keptForTheVisit.has(key)) return keptForTheVisit.get(key);
    try {
      return window.localStorage.getItem(key);
    } catch (error) {
      return null;
    }
  }

  function writeStorage(key, value) {
    try {
      window.localStorage.setItem(key, value);
      keptForTheVisit.delete(key);
      return true;
    } catch (error) {
      keptForTheVisit.set(key, value);
      return false;
    }
  }

  // --- What the front end asks of the page (page.cpp) ---
  return {
    runtimeReady: runtimeReady,
    // `which`: 0 the run's canvas, 1 the preview's (page.h).
    putPixels(which, pixels, x, y, width, height) {
      const data = new Uint8ClampedArray(HEAPU8.buffer, pixels, width * height * 4);
      (which === 1 ? previewContext : context).putImageData(new ImageData(data, width, height), x, y);
    },
    showPointer(which, shown) {
      if (which === 0) canvas.style.cursor = shown ? "default" : "none";
    },
    readStorage: readStorage,
    writeStorage: writeStorage,
  };
})();

Module.onRuntimeInitialized = nagirooPage.runtimeReady;
// The program could not be made (no WebAssembly, or its code refused): said on the page.
Module.onAbort = (reason) => nagirooTexts.loadFailed("nagiroo.js", String(reason));
