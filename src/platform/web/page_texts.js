// The page's words before its program is there: the form's texts are filled as soon as this
// script runs, and a part of the page that fails to load is said on the page, in its language.
// index.html loads this script before nagiroo.js.
var nagirooTexts = (function () {
  "use strict";
  function say(name, values) {
    let text = nagirooLanguage.text(nagirooWords[name]);
    for (const key in values || {}) text = text.split("{" + key + "}").join(String(values[key]));
    return text;
  }

  function fillForm() {
    for (const element of document.querySelectorAll("[data-word]")) {
      element.textContent = say(element.dataset.word);
    }
    document.documentElement.lang = nagirooLanguage.tag;
  }

  fillForm();
  // A page opened as a file cannot be installed or kept offline (browsers allow neither from
  // file:): it says how to.
  if (location.protocol === "file:") {
    const hint = document.getElementById("install-hint");
    hint.textContent = say("installFromServer");
    hint.hidden = false;
  } else if ("serviceWorker" in navigator) {
    // Kept for use offline; where the browser refuses (a private window), the page runs as it
    // is. Each visit asks for the worker again, so that changed files reach the kept copy
    // (offline the asking fails, and the kept copy serves).
    navigator.serviceWorker
      .register("service-worker.js")
      .then((registration) => registration.update())
      .catch(() => {});
  }
  return {
    say: say,
    // `file` did not load, or the program in it could not run (`reason`, the browser's words).
    loadFailed(file, reason) {
      const line = document.getElementById("load-problem");
      line.textContent = say(reason ? "programFailed" : "fileNotLoaded", { file: file, reason: reason });
      line.hidden = false;
    },
  };
})();
