package mura500.gui.main;

/** Starts nothing. */
public final class MainMura {
    private MainMura() {}

    public static void main(String[] args) {}
}
