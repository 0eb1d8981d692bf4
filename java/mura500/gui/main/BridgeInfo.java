package mura500.gui.main;

import mura500.gui.kernel.Console;

/** The program's version, handed over after every start. */
public final class BridgeInfo {
    private BridgeInfo() {}

    public static void connectMura(int precision, int kind, float version, int build) {
        Console.get().log("connectMura " + precision + " " + kind + " " + version + " " + build);
    }
}
