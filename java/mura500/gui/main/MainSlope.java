package mura500.gui.main;

import mura500.gui.kernel.Console;

/** Starts the slope front end; returns once it is up. */
public final class MainSlope {
    private MainSlope() {}

    public static void main(String[] args) {
        Console.start("slope", args.length > 0 ? args[0] : "");
    }
}
