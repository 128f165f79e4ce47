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
