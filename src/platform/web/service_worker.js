// The page's service worker: it keeps the page's files, so that the page shows and runs with no
// network, and answers from them first. The build names the kept copy after the files' contents
// (@VERSION@): changed files make a changed worker, which the browser installs in the old one's
// place; it keeps the new files and drops the copies kept before.
"use strict";
const kKeptCopy = "nagiroo-@VERSION@";
const kFiles = [@FILES@];

self.addEventListener("install", (event) => {
  event.waitUntil(
    caches
      .open(kKeptCopy)
      // From the server, not from the browser's cache of the files before.
      .then((copy) => copy.addAll(kFiles.map((file) => new Request(file, { cache: "reload" }))))
      .then(() => self.skipWaiting())
  );
});

self.addEventListener("activate", (event) => {
  event.waitUntil(
    caches
      .keys()
      .then((names) =>
        Promise.all(
          names
            .filter((name) => name.startsWith("nagiroo-") && name !== kKeptCopy)
            .map((name) => caches.delete(name))
        )
      )
      .then(() => self.clients.claim())
  );
});

// The page's address with its settings (?seed=, ?size=...) is the kept index.html.
self.addEventListener("fetch", (event) => {
  if (event.request.method !== "GET") return;
  event.respondWith(
    caches
      .open(kKeptCopy)
      .then((copy) => copy.match(event.request, { ignoreSearch: true }))
      .then((kept) => kept || fetch(event.request))
  );
});
