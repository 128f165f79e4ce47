// The language the page speaks, as the browser's settings choose it (there is no setting of
// the page's own): the first language of navigator.languages, in the user's order, that a
// catalogue speaks, exactly ("pt-BR") or by its primary language ("de-AT" reads German);
// English, the texts' own language, where English comes first or no catalogue fits.
// nagirooCatalogues is made at build time from po/ (page_catalogues.js): for each catalogue,
// by its name in po/LINGUAS, the translations of the page's English texts.
var nagirooLanguage = (function () {
  "use strict";
  // "pt_BR" as a language tag: "pt-BR"; compared without regard to case.
  const tagOf = (name) => name.replace(/_/g, "-");
  const primaryOf = (tag) => tag.split("-")[0].toLowerCase();
  const spoken = [{ tag: "en", catalogue: {} }];
  for (const name of Object.keys(nagirooCatalogues)) {
    spoken.push({ tag: tagOf(name), catalogue: nagirooCatalogues[name] });
  }

  function chosen(wanted) {
    for (const given of wanted) {
      const tag = tagOf(String(given)).toLowerCase();
      const exact = spoken.find((language) => language.tag.toLowerCase() === tag);
      if (exact) return exact;
      const primary = spoken.find((language) => primaryOf(language.tag) === primaryOf(tag));
      if (primary) return primary;
    }
    return spoken[0];
  }

  const wanted = navigator.languages && navigator.languages.length ? navigator.languages
                                                                 : [navigator.language || "en"];
  const language = chosen(wanted);
  return {
    // The document's language tag: it picks the fonts for the language's script.
    tag: language.tag,
    // `english` in the page's language; `english` itself where the catalogue has no text.
    text(english) {
      return Object.prototype.hasOwnProperty.call(language.catalogue, english)
          ? language.catalogue[english]
          : english;
    },
  };
})();
