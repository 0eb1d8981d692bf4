package mura500.gui.main;

import mura500.gui.kernel.Console;

/** Starts the record front end; returns once it is up. */
public final class MainMuraRecord {
    private MainMuraRecord() {}

    public static void main(String[] args) {
        Console.start("record", args.length > 0 ? args[0] : "");
    }
}
