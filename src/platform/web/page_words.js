// Every text the page shows, by name, in English. The texts go into the catalogues of po/ (the
// template reads tr_noop here), and the page shows each in its language (page_language.js).
// Where the page shows what the settings dialog shows, it uses the dialog's very text, so both
// share one translation. "{name}" marks a value filled in when the text is shown. The title,
// "Nagiroo", is the same in every language and no text here.
function tr_noop(english) {
  return english;
}

var nagirooWords = {
  intro: tr_noop("A bear with a surfboard walks in, paddles out and rides down your screen."),
  // TRANSLATORS: a button of the web page: runs the screen saver in the browser's window.
  start: tr_noop("Start"),
  // TRANSLATORS: a button of the web page: runs the screen saver full screen.
  fullScreen: tr_noop("Full screen"),
  speed: tr_noop("Speed"),
  fast: tr_noop("Fast"),
  slow: tr_noop("Slow"),
  // TRANSLATORS: under the speed bar of the web page; {ms} is a number of milliseconds.
  speedValue: tr_noop("a step every {ms} ms"),
  // TRANSLATORS: the heading of the web page's choices "Show desktop", "Leave it as is" and
  // "Wipe it out".
  background: tr_noop("Background"),
  showDesktop: tr_noop("Show desktop"),
  leaveAsIs: tr_noop("Leave it as is"),
  wipeOut: tr_noop("Wipe it out"),
  // TRANSLATORS: the heading of the web page's choice of a picture that stands for the desktop
  // (a web page cannot see the desktop behind it).
  desktopPicture: tr_noop("Desktop picture"),
  // TRANSLATORS: a button of the web page: opens the browser's file chooser.
  chooseFile: tr_noop("Choose a picture file"),
  // TRANSLATORS: stands between the buttons "Choose a picture file" and "Capture the screen".
  or: tr_noop("or"),
  // TRANSLATORS: a button of the web page: takes one frame of a screen capture as the desktop.
  captureScreen: tr_noop("Capture the screen"),
  noPicture: tr_noop("No desktop picture chosen."),
  // TRANSLATORS: {name} is the picture file's name, or the words "a frame of the screen".
  pictureTaken: tr_noop("Desktop: {name}, {width} x {height} pixels."),
  screenFrame: tr_noop("a frame of the screen"),
  mouse: tr_noop("Mouse moves do not end it"),
  // TRANSLATORS: the heading of the web page's choice of the bear's size: automatic or 1 to 8
  // times.
  bearScale: tr_noop("Bear scale"),
  // TRANSLATORS: the automatic bear scale; {scale} is the number it comes to for this screen.
  scaleAutomatic: tr_noop("Automatic, as the screen's density asks: {scale}"),
  // TRANSLATORS: a bear scale: {scale} times the size the bear is drawn in, a whole number
  // from 1 to 8.
  scaleTimes: tr_noop("{scale}\u00d7"),
  howToEnd: tr_noop(
      "A key or a click ends it; so does a mouse move, unless you tick the box above."),
  blackWithoutPicture: tr_noop(
      "The bear runs over black: there is no desktop picture. Choose a picture file or " +
      "capture the screen."),
  noCapture: tr_noop("This browser offers no screen capture; choose a picture file instead."),
  captureRefused: tr_noop("The screen capture was refused or stopped; no picture was taken."),
  // TRANSLATORS: {name} is the name of the file the user chose.
  pictureUnreadable: tr_noop("{name} could not be read as a picture."),
  pictureTooLarge: tr_noop(
      "{name} is too large ({width} x {height} pixels); the most is {most} pixels each way."),
  // TRANSLATORS: {name} is the picture file's name, or the words "a frame of the screen";
  // {most} is a number of pixels (67108864, as many as 8192 x 8192).
  pictureTooMany: tr_noop(
      "{name} is too large ({width} x {height} pixels); the page holds at most {most} pixels " +
      "in all."),
  // TRANSLATORS: the page's memory ran out for a picture or a canvas of that size.
  noMemory: tr_noop(
      "The browser gave the page too little memory for {width} x {height} pixels; nothing " +
      "changed."),
  notSaved: tr_noop(
      "The settings could not be stored in this browser (storage is full or switched off)."),
  // TRANSLATORS: ?seed= is a part of the page's address; keep it as it is.
  badSeed: tr_noop("?seed= must be a decimal number; the saver did not start."),
  // TRANSLATORS: ?size= is a part of the page's address; keep it as it is, and WIDTHxHEIGHT
  // may be translated as in nagiroo-render --help.
  badSize: tr_noop(
      "?size= must be WIDTHxHEIGHT, each 1 to {most}; the canvas fills the window instead."),
  // TRANSLATORS: ?size= is a part of the page's address; keep it as it is. {most} is a number
  // of pixels (67108864, as many as 8192 x 8192).
  sizeTooMany: tr_noop(
      "?size= asks for {width} x {height} pixels, more than the {most} the page holds; the " +
      "canvas fills the window instead."),
  // TRANSLATORS: the window (or the screen, in full screen) has more pixels than the page can
  // draw; {most} is a number of pixels (67108864, as many as 8192 x 8192).
  screenTooMany: tr_noop(
      "The window has {width} x {height} pixels, more than the {most} the page holds; the " +
      "saver did not start."),
  // TRANSLATORS: {reason} says why, in the program's own English words.
  failed: tr_noop("The saver stopped: {reason}"),
  noFullScreen: tr_noop("The browser did not go full screen; the saver runs in the window."),
  // TRANSLATORS: {file} is the name of one of the page's files, as nagiroo.js.
  fileNotLoaded: tr_noop(
      "The page's file {file} did not load: keep it beside index.html, or reload the page."),
  // TRANSLATORS: the web page's setting: "Start by itself after [N] minutes without input".
  idleStart: tr_noop("Start by itself after"),
  // TRANSLATORS: follows a number, as in "Start by itself after [N] minutes without input";
  // 0 stands for never.
  idleMinutes: tr_noop("minutes without input (0: never)"),
  // TRANSLATORS: {name} is a part of the page's address (speed, mode, mouse, scale, idle);
  // keep "?{name}=" as it is.
  badSetting: tr_noop(
      "?{name}= must be a whole number from {least} to {most}; the stored setting is used."),
  // TRANSLATORS: ?start= is a part of the page's address; keep it and its values as they are.
  badStart: tr_noop("?start= must be window or fullscreen; the page waits for Start."),
  // TRANSLATORS: shown on the web page opened as a file; python3 -m http.server is a command,
  // keep it as it is.
  installFromServer: tr_noop(
      "To install the page as an app, or keep it for use offline, serve its folder (for " +
      "example with python3 -m http.server in it) and open it from that address."),
  // TRANSLATORS: {reason} is the browser's own English words.
  programFailed: tr_noop(
      "The saver's program in {file} could not run in this browser: {reason}"),
};
