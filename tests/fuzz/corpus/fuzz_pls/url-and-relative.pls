[playlist]
File1=a.mp3
File2=http://radio.example/live
Title2=Live
File3=sub/b.ogg
NumberOfEntries=3
Version=2
