<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de">
<context>
    <name></name>
    <message id="tst.files.left" numerus="yes">
        <source>%n file(s) left</source>
        <translation>
            <numerusform>%n Datei übrig</numerusform>
            <numerusform>%n Dateien übrig</numerusform>
        </translation>
    </message>
</context>
</TS>
