# cmake -DFILES=a;b;c -DOUTPUT=out -P JoinFiles.cmake: OUTPUT holds the FILES one after another.
set(joined "")
foreach(file IN LISTS FILES)
  file(READ ${file} text)
  string(APPEND joined "${text}")
endforeach()
file(WRITE ${OUTPUT} "${joined}")
