package mura500.gui.main.tools.mura;

import mura500.gui.kernel.Console;

/** The zone grid of the full front end. */
public final class GridBridgeInfo {
    private GridBridgeInfo() {}

    public static void setGridSize(int nx, int ny) {
        Console.get().log("setGridSize " + nx + " " + ny);
    }

    public static void setGridZone(int i, int j, float x, float y, int flags, int model, int group) {
        Console.get().log("setGridZone " + i + " " + j + " " + x + " " + y + " " + flags + " " + model + " "
                + group);
    }

    public static void setGridDone() {
        Console.get().log("setGridDone");
    }
}
