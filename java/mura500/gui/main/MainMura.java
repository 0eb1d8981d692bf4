package mura500.gui.main;

import mura500.gui.kernel.Console;

/** Starts the full front end; returns once it is up. */
public final class MainMura {
    private MainMura() {}

    public static void main(String[] args) {
        Console.start("full", args.length > 0 ? args[0] : "");
    }
}
