# cmake -DTEMPLATE=service_worker.js -DFILES=a;b;c -DOUTPUT=service-worker.js -P MakeServiceWorker.cmake
# The page's service worker for the page's FILES (beside OUTPUT), its version the hash of their
# contents, so that the worker changes exactly when a file does.
set(hashes "")
set(names "")
foreach(file IN LISTS FILES)
  file(SHA256 ${file} hash)
  get_filename_component(name ${file} NAME)
  string(APPEND hashes "${name} ${hash}\n")
  list(APPEND names "\"${name}\"")
endforeach()
string(SHA256 version "${hashes}")
string(SUBSTRING ${version} 0 16 VERSION)
list(PREPEND names "\"./\"")
list(JOIN names ", " FILES)
configure_file(${TEMPLATE} ${OUTPUT} @ONLY)
