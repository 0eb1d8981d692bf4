package mura500.gui.kernel;

import java.nio.charset.StandardCharsets;
import java.util.concurrent.LinkedBlockingQueue;

/**
 * The program's side of the front end: static methods called from the program's thread.
 * Bytes added by the program go to the front end's reader; bytes the front end queues wait
 * for Remove. Every call is written to the call log (Console) when one is set.
 */
public final class Bridge {
    private static final LinkedBlockingQueue<Integer> toProgram = new LinkedBlockingQueue<>();
    private static volatile String console;
    private static volatile String record;

    private Bridge() {}

    // Front end to program.
    public static void queue(int b) {
        toProgram.add(b & 0xff);
    }

    public static void queueInt(int v) {
        queue(v >>> 24);
        queue(v >>> 16);
        queue(v >>> 8);
        queue(v);
    }

    public static void queueString(String s) {
        byte[] b = s.getBytes(StandardCharsets.ISO_8859_1);
        queueInt(b.length);
        for (byte x : b) queue(x);
    }

    public static void Add(int b) {
        Console.get().byteFromProgram(b & 0xff);
    }

    public static volatile boolean failNext;

    public static int Remove() {
        if (failNext) {
            failNext = false;
            throw new IllegalStateException("the front end failed");
        }
        try {
            return toProgram.take();
        } catch (InterruptedException e) {
            Thread.currentThread().interrupt();
            return 0;
        }
    }

    // Bytes that Remove gives without waiting; a failing front end answers at once.
    public static int Pending() {
        return failNext ? 1 : toProgram.size();
    }

    public static void setDravTitle(byte[] t) {
        int n = t.length > 0 ? Math.min(t[0] & 0xff, t.length - 1) : 0;
        Console.get().log("setDravTitle " + new String(t, 1, n, StandardCharsets.ISO_8859_1));
    }

    public static String getDravConsole() {
        Console.get().log("getDravConsole");
        return console;
    }

    public static String getDravRecord() {
        Console.get().log("getDravRecord");
        return record;
    }

    public static void setDravConsole(String s) {
        Console.get().log("setDravConsole " + s);
        console = s;
    }

    public static void setDravRecord(String s) {
        Console.get().log("setDravRecord " + s);
        record = s;
    }

    public static void showDRAV() {
        Console.get().log("showDRAV");
    }

    public static void hideDRAV() {
        Console.get().log("hideDRAV");
    }

    public static void setMoveto(float x, float y) {
        Console.get().log("setMoveto " + x + " " + y);
    }

    public static void setLineto(float x, float y) {
        Console.get().log("setLineto " + x + " " + y);
    }

    public static void setSymbol(int kind, float x, float y, float size) {
        Console.get().log("setSymbol " + kind + " " + x + " " + y + " " + size);
    }

    public static void setVector(float x, float y, float dx, float dy) {
        Console.get().log("setVector " + x + " " + y + " " + dx + " " + dy);
    }

    public static void setTensor(float x, float y, float s1, float s2, float angle) {
        Console.get().log("setTensor " + x + " " + y + " " + s1 + " " + s2 + " " + angle);
    }

    public static void setColor(int c) {
        Console.get().log("setColor " + c);
    }

    public static void setPolyFill(int n) {
        Console.get().log("setPolyFill " + n);
    }

    public static void setPolyline(int n) {
        Console.get().log("setPolyline " + n);
    }

    public static void setPolygon(int n) {
        Console.get().log("setPolygon " + n);
    }

    public static void addPolyPoint(float x, float y) {
        Console.get().log("addPolyPoint " + x + " " + y);
    }

    public static void setArr() {
        Console.get().log("setArr");
    }

    public static void setText(int[] t) {
        Console.get().log("setText " + text(t));
    }

    public static void setCapText(int[] t, int a, int b, int c) {
        Console.get().log("setCapText " + text(t) + " " + a + " " + b + " " + c);
    }

    private static String text(int[] t) {
        StringBuilder s = new StringBuilder();
        int n = t.length > 0 ? Math.min(t[0], t.length - 1) : 0;
        for (int i = 1; i <= n; ++i) s.append((char) (t[i] & 0xff));
        return s.toString();
    }
}
