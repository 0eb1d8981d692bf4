package mura500.gui.kernel;

/** A front end whose Bridge lacks setLineto: the program must refuse to start it. */
public final class Bridge {
    private Bridge() {}

    public static void Add(int b) {}

    public static int Remove() { return 0; }

    public static int Pending() { return 0; }

    public static void setDravTitle(byte[] t) {}

    public static String getDravConsole() { return null; }

    public static String getDravRecord() { return null; }

    public static void setDravConsole(String s) {}

    public static void setDravRecord(String s) {}

    public static void showDRAV() {}

    public static void hideDRAV() {}

    public static void setMoveto(float x, float y) {}
}
